#pragma once

// The configurations of item classes, in three levels: a set (one per application) holds one
// list per item class it covers; a list holds the class's configuration entries and which one
// is selected; the data-views list also holds the class's user rights, the highest security
// level allowed to add, browse, delete, sort, view, import and export its items.

#include "itemframework/items/KC.h"

#include <cstdint>
#include <string>

class TAbsKCEConfig;
class TStringList;

class TAbsKCEConfigs : public TKC {
    KC_ITEM_CLASS(TAbsKCEConfigs)
    using TKC::TKC;

    virtual bool CanSelect(TAbsKCEConfig* Config) { return true; }
    virtual TAbsKCEConfig* GetSelected() = 0;
    virtual TKCItemClass GetTargetClass() const = 0;
    virtual void SetSelected(TAbsKCEConfig* Config) = 0;
    virtual void SetTargetClass(TKCItemClass ItemClass) = 0;
};

class TKCEConfigs : public TAbsKCEConfigs {
    KC_ITEM_CLASS(TKCEConfigs)
    enum : int32_t { piTargetClass = TKC::PropEnd, piDefault, PropEnd };
    using TAbsKCEConfigs::TAbsKCEConfigs;

    // The entry with the selected code anywhere below; when CanSelect refuses it, the first
    // child it accepts. The code follows the answer (-1 for none), without notification.
    TAbsKCEConfig* GetSelected() override;
    TKCItemClass GetTargetClass() const override { return TargetClass; }
    void SetSelected(TAbsKCEConfig* Config) override;
    // Only while the list has no entries: entries describe the class they were made for.
    void SetTargetClass(TKCItemClass ItemClass) override;
    int32_t GetSelectedCode() const { return SelectedCode; }

    // Entries describe the target class, so none can be made before it is set.
    TKCItem* CreateChild(int16_t ClassCode, int32_t Position, bool NewCode) override;

    TKCItemClass GetClassRef(int32_t Index) override;
    void SetClassRef(int32_t Index, TKCItemClass Value) override;
    // Number 4 is the selected code: setting it stores the code without notification, which
    // is how the stored selection comes back from a record.
    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    TKCItem* GetObject(int32_t Index) override;
    void SetObject(int32_t Index, TKCItem* Item) override;
    void GetChoices(int32_t Index, TStringList& Strings) override;

protected:
    int32_t SelectedCode = -1;
    TKCItemClass TargetClass = nullptr;
};

class TKCEViews : public TKCEConfigs {
    KC_ITEM_CLASS(TKCEViews)
    // The property numbers are the permission numbers of the rights checks.
    enum : int32_t {
        piAddLevel = TKCEConfigs::PropEnd,
        piBrowseLevel,
        piDeleteLevel,
        piSortLevel,
        piViewLevel,
        piImportLevel,
        piExportLevel,
        PropEnd
    };
    // Every right starts at the most restricted level, so every user may act.
    TKCEViews(TKC* Owner, int32_t UniqueCode, const std::string& Name);

    // Permission is one of the numbers piAddLevel .. piExportLevel.
    int32_t GetLevel(int32_t Permission) const;
    // A changed level is clamped to the security levels and notified (cfValue).
    void SetLevel(int32_t Permission, int32_t Level);

    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;

private:
    int32_t* LevelField(int32_t Permission);

    int32_t BrowseLevel;
    int32_t ViewLevel;
    int32_t AddLevel;
    int32_t DeleteLevel;
    int32_t SortLevel;
    int32_t ImportLevel;
    int32_t ExportLevel;
};

class TAbsKCEConfigSet : public TKC {
    KC_ITEM_CLASS(TAbsKCEConfigSet)
    using TKC::TKC;

    // The child list whose target class is ItemClass; null when none.
    virtual TAbsKCEConfigs* GetConfigs(TKCItemClass ItemClass);
    virtual TAbsKCEConfig* GetSelectedConfig(TKCItemClass ItemClass);
    // Nothing for a class without a list.
    virtual void SetSelectedConfig(TKCItemClass ItemClass, TAbsKCEConfig* Config);
    // The registry flags of the classes the set covers.
    virtual int32_t GetClassFilter() const = 0;
    // Strings := the names of the class's entries in child order, each with its entry;
    // Selected := the class's selected entry (both empty without a list).
    virtual void ListConfigs(TKCItemClass ItemClass, TAbsKCEConfig*& Selected,
                             TStringList& Strings);

    // The first direct child of Set whose target class is ItemClass; null when none.
    static TAbsKCEConfigs* FindConfigs(TAbsKCEConfigSet* Set, TKCItemClass ItemClass);

    // Brings the set in line with the class registry after loading: lists of classes the set
    // no longer covers and duplicate lists go; every covered class without a list gets one
    // with a selected entry named "Default"; every list is named after its class.
    void AfterLoad(bool Param) override;
};

class TKCEViewSet : public TAbsKCEConfigSet {
    KC_ITEM_CLASS(TKCEViewSet)
    using TAbsKCEConfigSet::TAbsKCEConfigSet;
};
