#pragma once

// Adjustable map objects: the user's own lines, areas, texts and icon points. Each holds a
// one-part shape record whose part kind is the object's type ("MOT") and grows its buffer as
// points and text are added.
//
//     auto* line = dynamic_cast<TKAdjustableMO*>(list->AddChild(15));
//     line->SetMOType(skPolyline, false, 400); // 464 bytes, an empty polyline part
//     line->AddPoint({25100000, 60231500});    // grows by 400 bytes when full
//
// Lists of them give new objects their type, pass style changes down and open the editors the
// application supplies.

#include "mapengine/objects/KMO.h"

#include <memory>

// An editor the application supplies for one object or a whole list.
class IKMOEditor {
public:
    virtual ~IKMOEditor() = default;
    virtual void SetEditedItem(TKCItem* Item) = 0;
    virtual int32_t ShowModal() = 0;
};

// Data a descendant hangs on an adjustable object; owned and freed by it.
class TKMOAttachment {
public:
    virtual ~TKMOAttachment() = default;
};

class TKAdjustableMO : public TKMO {
    KC_ITEM_CLASS(TKAdjustableMO)
public:
    enum : int32_t { piMOType = TKMO::PropEnd, PropEnd };

    TKAdjustableMO(TKC* Owner, int32_t UniqueCode, const std::string& Name);
    ~TKAdjustableMO() override;

    long double GetNumber(int32_t Index) override;
    // 17 stores the truncated value without touching the record (as records are read).
    void SetNumber(int32_t Index, long double Value) override;
    int32_t GetImageIndex() const override { return 48 + FMOT; }

    uint8_t GetMOType() const { return FMOT; }
    // The kind of part 1 changes, its points stay; notifies $041.
    void RetypeMO(uint8_t Kind);
    // A fresh one-part record with room for Capacity data bytes (none for kinds 0, 4 and 7).
    void SetMOType(uint8_t Kind, bool Force, uint32_t Capacity);
    // Style and part Part of Source's shape.
    void AssignFromMapObject(TKMO* Source, int32_t Part = 1);

    // Text parts (MOT 5 and 6); each notifies only when the value changed.
    void SetTextPosition(uint8_t Value);
    void SetMarkerShape(uint8_t Value);
    void SetMarkerSize(uint8_t Value);
    void SetTextAngle(uint8_t Value);
    void SetIconIndex(uint16_t Value);
    void SetTextHeight(int32_t Height);
    std::string GetText() const;
    void SetText(const std::string& Text);
    using TKMO::GetText;
    using TKMO::SetText;

    void AddPoint(const TKMapPoint& Point, bool Notify = true);
    void AppendPoints(const TKMapPoint* Points, int32_t Count, bool Notify);
    void InsertPoint(const TKMapPoint& Point, bool Notify, int32_t Index);
    bool MoveVertex(const TKMapPoint& Point, int32_t Index);
    void DeleteVertexNear(const TKMapPoint& Point, bool Notify, double Tolerance);
    // Tool 2: the single-object editor of the owning list.
    void AdjustProperties();

    std::unique_ptr<TKMOAttachment> Attachment;

private:
    // Part 1's data when it is a text part of sound size, else nil.
    uint8_t* TextHead();
    void SetTextByte(size_t Offset, uint8_t Value);
    // Room for Bytes more after the used length, growing by 400 (or Bytes) when short.
    bool EnsureRoom(int64_t Bytes);
    void Changed() { Notify(this, cfMapObjectChanged); }

    uint8_t FMOT = 0;
};

class TKAdjustableMOContainer : public TKC {
    KC_ITEM_CLASS(TKAdjustableMOContainer)
public:
    using TKC::TKC;
};

class TKAdjustableMOList : public TKMO {
    KC_ITEM_CLASS(TKAdjustableMOList)
public:
    enum : int32_t { piDefaultNewType = TKMO::PropEnd, PropEnd };

    using TKMO::TKMO;

    long double GetNumber(int32_t Index) override;
    // Only 0 to 10.
    void SetNumber(int32_t Index, long double Value) override;
    std::string GetText(int32_t Index) override;
    void GetChoices(int32_t Index, TStringList& Strings) override;

    uint8_t GetDefaultNewType() const { return FDefaultNewType; }
    void SetDefaultNewType(uint8_t Kind);

    // The inherited setter, then every map object below takes the list's value.
    void SetFill(bool Value) override;
    void SetFillColor(TColor Value) override;
    void SetFillStyle(int16_t Value) override;
    void SetLineColor(TColor Value) override;
    void SetLineStyle(uint8_t Value) override;
    void SetLineWidth(uint8_t Value) override;
    void SetStartShowScale(double Value) override;
    void SetEndShowScale(double Value) override;
    void SetTextColor(TColor Value) override;
    void SetTextFont(const std::string& Value) override;
    void SetTextSize(int16_t Value) override;

    // Supplied by the application, not owned: the first is not used here.
    void* Reserved = nullptr;
    IKMOEditor* ObjectEditor = nullptr;
    IKMOEditor* ListEditor = nullptr;
    // Tool 0: the list editor.
    void AdjustProperties();
    // Shapefiles (KShapefileImport.h): one object per attribute line, Error empty on success.
    void ImportShapefiles(const std::string& ShpFile, const std::string& ShxFile,
                          std::string& Error, const std::string& DbfFile);
    // Tool 1: the three files chosen in a dialog, errors in a message box.
    void ImportESRIShapefile();

private:
    void Propagate(int32_t Index);
    uint8_t FDefaultNewType = 0;
};
