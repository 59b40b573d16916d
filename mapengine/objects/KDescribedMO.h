#pragma once

// TKDescribedMO: a map object with a category, description lines and media file names; and
// TKMOIconPoint, the icon point whose label (drawn under its icon) the product supplies.
//
//     class TMyIcon : public TKMOIconPoint {
//         using TKMOIconPoint::TKMOIconPoint;
//         void GetIconLabel(std::string& Text) override { Text = GetName(); }
//     };

#include "mapengine/objects/KMO.h"

#include <memory>

class TStringList;

class TKDescribedMO : public TKMO {
    KC_ITEM_CLASS(TKDescribedMO)
public:
    enum : int32_t { piDescription = TKMO::PropEnd, piCategory, piMediaFiles, PropEnd };

    TKDescribedMO(TKC* Owner, int32_t UniqueCode, const std::string& Name);
    ~TKDescribedMO() override;

    std::string GetText(int32_t Index) override;
    void SetText(int32_t Index, const std::string& S) override;
    TStringList* GetStrings(int32_t Index) override;
    void SetStrings(int32_t Index, const TStringList& Strings) override;

    virtual std::string GetCategory() const { return FCategory; }
    // Notifies cfValue only when the text differs.
    virtual void SetCategory(const std::string& Text);
    // Created on first use.
    virtual TStringList* DescriptionList();
    // Always notifies cfValue.
    virtual void SetDescription(const TStringList& Strings);
    virtual TStringList* GetDescription() { return DescriptionList(); }
    virtual TStringList* MediaFileList();
    virtual void SetMediaFiles(const TStringList& Strings);
    virtual TStringList* GetMediaFiles() { return MediaFileList(); }

    bool HasDescription() const;
    bool HasMediaFiles() const;

private:
    std::unique_ptr<TStringList> FDescription;
    std::unique_ptr<TStringList> FMediaFiles;
    std::string FCategory;
};

// Stored as class 108 unless a descendant names a code of its own.
class TKMOIconPoint : public TKDescribedMO {
    KC_ITEM_CLASS(TKMOIconPoint)
public:
    using TKDescribedMO::TKDescribedMO;
    virtual void GetIconLabel(std::string& Text) = 0;
};
