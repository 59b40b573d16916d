#pragma once

// The Preferences dialog over a started program: its real application control, form
// controller, map and roots; only the colour dialog is a stand-in (PickOk, PickAnswer), and the
// map-data file dialog answers OpenAnswer.
//
//     TEST_F(OptionsFormTest, ...) { Open(); Click(Form->ShowMapGridCB); ... }

#include "mapengine/view/KMOIconMapper.h"
#include "product/app/PDAppControl.h"
#include "product/app/PDFormControler.h"
#include "product/app/PDMainForm.h"
#include "product/forms/PDOptionsForm.h"
#include "tests/product/ProgramFolder.h"

#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>

class OptionsFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Main = StartPadrel<TPDMainForm>();
        Control = Main->Control();
        Links = OptionsLinksFor(*Control);
        // The shared colour dialog stands in for a user who picks PickAnswer or cancels.
        Links.PickColor = [this](TColor& Color) {
            PickedFrom = Color;
            ++Picks;
            if (!PickOk)
                return false;
            Color = PickAnswer;
            return true;
        };
        Links.OpenMapDataFile = [this](const std::string& StartFolder, std::string& FileName) {
            OpenedIn = StartFolder;
            FileName = OpenAnswer;
            return !OpenAnswer.empty();
        };
        Form = std::make_unique<TPDOptionsForm>(Links, Main.get());
    }
    void TearDown() override
    {
        Form.reset();
        CloseAndFree(Main);
    }

    void Open()
    {
        Form->LoadOptions();
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }

    // Shows the page (and the browse tab) that holds Control.
    void Reveal(QWidget* Control)
    {
        for (int32_t p = 0; p < OptionsPageCount; ++p)
            if (Form->MainNB->widget(p)->isAncestorOf(Control))
                Form->ShowPage(p);
        for (int t = 0; t < Form->MabBrowsePC->count(); ++t)
            if (Form->MabBrowsePC->widget(t)->isAncestorOf(Control))
                Form->MabBrowsePC->setCurrentIndex(t);
        QCoreApplication::processEvents();
    }

    void Click(QWidget* W)
    {
        Reveal(W);
        QTest::mouseClick(W, Qt::LeftButton, {}, QPoint(8, W->height() / 2));
    }

    void Key(QWidget* W, Qt::Key K)
    {
        Reveal(W);
        W->setFocus();
        QTest::keyClick(W, K);
    }

    TKMOIconMapper* Map() const { return Control->MainMap; }
    TPDFormControler* Forms() const { return Control->FormControler; }
    TPDIconPoints* Icons() const { return Links.IconPoints; }

    ProgramFolder Folder;
    std::unique_ptr<TPDMainForm> Main;
    TPDAppControl* Control = nullptr;
    TPDOptionsLinks Links;
    std::unique_ptr<TPDOptionsForm> Form;
    bool PickOk = true;
    TColor PickAnswer = RGB(200, 10, 30);
    TColor PickedFrom = 0;
    int Picks = 0;
    std::string OpenAnswer;
    std::string OpenedIn;
};

