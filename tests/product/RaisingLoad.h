#pragma once

// A program whose load of one of the user's documents raises once, as a fault planted in it
// would: the start goes on with that document unread.
//
//     auto form = StartPadrel<TRaisingLoadForm<riUserInfo>>();

#include "appframework/documents/KCFileDatabaseManager.h"
#include "appframework/documents/KCFileIOManager.h"
#include "product/app/PDAppControl.h"
#include "product/app/PDMainForm.h"
#include "product/app/PDManager.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

template <TPDRootIndex Root> class TRaisingLoadControl : public TPDAppControl {
public:
    void OpenData(bool LoadAll) override
    {
        TKCFileIOManager* files = GetFileIOManager();
        TKCFileDatabaseManager* database = GetFileDatabaseManager();
        TKCItem* document = GetDataManager()->GetRoot(Root);
        files->Unregister(document, false);
        files->Register(
            document, false,
            [this, database](TKCItem* Item, std::string& Name) {
                if (std::exchange(Raise, false))
                    throw std::runtime_error("The disk went away.");
                database->GetDocumentFileName(Item, Name);
            },
            nullptr, false, false);
        TPDAppControl::OpenData(LoadAll);
    }
    bool Raise = true;
};

template <TPDRootIndex Root> class TRaisingLoadForm : public TPDMainForm {
public:
    TKAppControlFactory GetAppControlClass() override
    {
        return [] {
            return std::unique_ptr<TKAppControlHooks>(
                TKAppControl::AccessInstanceOf<TRaisingLoadControl<Root>>(1));
        };
    }
};
