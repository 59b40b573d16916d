#pragma once

// TKMO: the item of everything drawn on the map. It owns one shape record (property "MPD")
// and carries the drawing style, two show switches and the scale range in which it is drawn.
// Map objects hold map objects, so map data forms trees.
//
//     auto* mo = dynamic_cast<TKMO*>(folder->CreateChild(TKMO::ClassInfo.ClassCode(), -1, true));
//     mo->SetMapData(rec.size(), rec.data()); // a copy, refused unless it is a sound record
//     mo->SetLineColor(clRed);                // notifies $042 when the value changed
//     parts = mo->DrawTree(dc);               // the subtree, by the visibility rules
//
// Compiled map objects and layers (TKDMO, TKDMOLayer) plug in through the virtual hooks at
// the end of the class: their point encoding, font style, label and layer switches.

#include "itemframework/items/KC.h"
#include "mapengine/objects/KDrawContext.h"
#include "mapengine/geometry/KShapeRecord.h"
#include "platform/graphics/Canvas.h"

#include <cstdint>
#include <string>
#include <vector>

class TKMOClassInfo : public TKCClassInfo {
public:
    using TKCClassInfo::TKCClassInfo;
    // Answers Filter for the style and show properties.
    bool IsPropFiltered(int32_t Index, int32_t Filter) const override;
};

// Change flags of map objects: style or map data changed.
constexpr int32_t cfMapObjectChanged = 0x042;

class TKMO : public TKC {
    KC_ITEM_CLASS_WITH_INFO(TKMO, TKMOClassInfo)
public:
    enum : int32_t {
        piMapData = TKC::PropEnd,
        piShow,
        piShowSubitems,
        piStartShowScale,
        piEndShowScale,
        piLineColor,
        piLineWidth,
        piLineStyle,
        piFill,
        piFillColor,
        piFillStyle,
        piTextColor,
        piTextSize,
        piTextFont,
        PropEnd
    };

    TKMO(TKC* Owner, int32_t UniqueCode, const std::string& Name);

    const uint8_t* GetBlob(int32_t Index, int32_t& Size) override;
    void SetBlob(int32_t Index, int32_t& Size, const uint8_t* Data) override;
    bool GetBool(int32_t Index) override;
    void SetBool(int32_t Index, bool Value) override;
    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    std::string GetText(int32_t Index) override;
    void SetText(int32_t Index, const std::string& S) override;
    void GetChoices(int32_t Index, TStringList& Strings) override;

    // Called after every shape edit: 0 a point appended, 1 inserted, 2 deleted.
    virtual void ShapeEdited(TKCItem* Sender, int32_t Kind) {}
    virtual TKCItem* ChildAt(int32_t Index) { return GetItem(Index); }
    // The record (nil when none) and its used length.
    virtual const TKShapeRecord* GetMapData(uint32_t& UsedLength) const;
    const TKShapeRecord* GetMapData() const;
    // A copy of a shape record of Size bytes (the capacity of the new buffer). Data that is not
    // tagged 28 is ignored; 4 bytes or fewer free the record; a tagged record that fails
    // ValidateShapeRecord raises TKCException naming the object while a record is read, and
    // leaves the object unchanged otherwise. True when the record changed.
    virtual bool SetMapData(size_t Size, const void* Data);

    virtual bool GetFill() const { return FFill; }
    virtual TColor GetFillColor() const { return FFillColor; }
    virtual int16_t GetFillStyle() const { return FFillStyle; }
    virtual TColor GetLineColor() const { return FLineColor; }
    virtual uint8_t GetLineStyle() const { return FLineStyle; }
    virtual uint8_t GetLineWidth() const { return FLineWidth; }
    virtual bool GetShow() const { return FShow; }
    virtual bool GetShowSubitems() const { return FShowSubitems; }
    virtual double GetStartShowScale() const { return FStartShowScale; }
    virtual double GetEndShowScale() const { return FEndShowScale; }
    virtual TColor GetTextColor() const { return FTextColor; }
    virtual std::string GetTextFont() const { return FTextFont; }
    virtual int16_t GetTextSize() const { return FTextSize; }
    // Each stores the value and notifies $042 when it changed.
    virtual void SetFill(bool Value);
    virtual void SetFillColor(TColor Value);
    virtual void SetFillStyle(int16_t Value);
    virtual void SetLineColor(TColor Value);
    virtual void SetLineStyle(uint8_t Value);
    virtual void SetLineWidth(uint8_t Value);
    virtual void SetShow(bool Value);
    virtual void SetShowSubitems(bool Value);
    virtual void SetStartShowScale(double Value);
    virtual void SetEndShowScale(double Value);
    virtual void SetTextColor(TColor Value);
    virtual void SetTextFont(const std::string& Value);
    virtual void SetTextSize(int16_t Value);
    virtual int32_t GetPointsSize() const { return 40; } // map units
    virtual uint8_t GetPointsType() const { return 1; }  // a circle
    virtual void SetPointsSize(int32_t Value) {}
    virtual void SetPointsType(uint8_t Value) {}
    virtual void SyncPositionFromShape() {}

    // Style.
    void ApplyPenAndBrush(TCanvas& Canvas, uint8_t PenWidthOffset, bool Monochrome) const;
    void ApplyFont(TCanvas& Canvas, bool Monochrome) const;
    // Through Target's setters, in one update bracket of Target.
    void AssignStyleTo(TKMO* Target) const;
    // Straight into the fields; notifies $042 when Notify.
    void CopyStyleFrom(const TKMO* Source, bool Notify);

    // The record's buffer.
    uint32_t MapDataUsed() const;
    size_t MapDataCapacity() const { return FMapData.size(); }
    // For the editing routines, which keep the record sound; nil when there is none.
    TKShapeRecord* MapDataBuffer() { return FMapData.empty() ? nullptr : FMapData.data(); }
    void AllocMapData(int32_t PartCount, int64_t DataBytes);
    void GrowMapData(size_t Bytes);
    void ClearMapData(bool Notify, bool Free);
    // Takes Buffer over without copying (its size is the capacity), when it is a sound record
    // or empty; false and unchanged otherwise.
    bool AttachMapData(std::vector<uint8_t>&& Buffer, bool Notify);
    // A one-part copy of part Part (1 to N) of Source; sub-polygon SubPolygon of a multipart
    // polygon becomes a polygon.
    void SetMapDataFromPart(const TKShapeRecord* Source, int32_t Part, int32_t SubPolygon);
    TKMapRect GetExtent(bool IncludeChildren) const;
    // The extent to zoom to for MO and the map objects below it.
    static TKMapRect GetExtentOf(TKCItem* MO, const TKMapRect& StartRect, bool SelectedOnly,
                                 bool IncludeHidden);

    // Map-object data files (".KMD", KMapDataFile.h). Offset and Size 0 read the whole file.
    // Error is empty when the record was taken.
    void LoadMapDataFile(const std::string& FileName, bool Notify, std::string& Error,
                         uint64_t Offset = 0, uint64_t Size = 0);
    // Tools 0 and 1: through FileDialogs(), errors in a message box.
    void ImportMapData();
    void ExportMapData();

    int32_t DrawLabelsOnly(TKDrawContext& Context);
    int32_t DrawTree(TKDrawContext& Context);

    // Hooks of compiled map data.
    virtual TKPointEncoding GetPointEncoding() const { return peAbsolute; }
    virtual TFontStyles GetFontStyle() const { return 0; }
    // The label of a compiled object when its label scale is reached at Scale.
    virtual bool GetScaledLabel(double Scale, std::string& Label) { return false; }
    // Whether a compiled object's label scale is reached at Scale, with or without a label
    // text: its named lines are then labelled however narrow they are drawn.
    virtual bool LabelScaleReached(double Scale) const { return false; }
    // Whether the drawing walks the children: layers add their own switches.
    virtual bool DrawsChildren(const TKDrawContext& Context) const { return GetShowSubitems(); }
    // The bounds this object adds to a zoom extent: compiled objects answer their drawn bounds.
    virtual bool ZoomBounds(TKMapRect& Bounds) const;
    // Compiled objects hold cells that the zoom extent does not descend into.
    virtual bool IsCompiledObject() const { return false; }

private:
    bool ChangeAndNotify(bool Changed);

    bool FFill = false;
    TColor FFillColor = 0xFFFFFF;
    int16_t FFillStyle = 0;
    TColor FLineColor = 0x808080;
    uint8_t FLineStyle = 0;
    uint8_t FLineWidth = 1;
    std::vector<uint8_t> FMapData; // its size is the capacity
    bool FShow = true;
    bool FShowSubitems = true;
    double FStartShowScale = 0.0;
    double FEndShowScale = 999999.0;
    TColor FTextColor = 0;
    std::string FTextFont = "Arial";
    int16_t FTextSize = 8;
};

// Draws one map object by the visibility rules; the number of parts drawn.
int32_t DrawMapObject(TKCItem* MO, TKDrawContext& Context);
// The region of a stretched text part as drawn (empty for any other part).
TRegion TextPartRegion(TKMO* MO, int32_t Part, TKDrawContext& Context);
