#pragma once

// TKLayerManForm: "Quick Layer Management", the list of legend categories with six tool
// buttons acting on the selected rows. The form only shows, draws and sorts the rows; what the
// buttons do is the business of whoever binds the six events (the legend).
//
//     TKLayerManForm Form;
//     Form.OnShowLayers = [&](QObject*) { ... Form.SelectedRows() ... };
//     Form.AddRow("Roads", Category, "\"Transport\",On,255,4,Off");
//     Form.exec();
//
// A row is a caption, an opaque data pointer and five sub-items: group, show ("On"/"Off"),
// colour (decimal, or blank for none), layer-type flags and show on images ("On"/"Off").

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QToolButton;
class QTreeWidget;
class QPushButton;

using TKFormEvent = std::function<void(QObject* Sender)>;

class TKLayerManForm : public QDialog {
    Q_OBJECT

public:
    explicit TKLayerManForm(QWidget* Parent = nullptr);
    ~TKLayerManForm() override;

    void ClearRows();
    // SubItems is comma text (quoted items may hold commas and blanks). Answers the row index.
    int32_t AddRow(const std::string& Caption, void* Data, const std::string& SubItems);
    int32_t GetRowCount() const;
    std::string GetCaption(int32_t Row) const;
    void* GetData(int32_t Row) const;
    // Sub-items 0 to 4; empty for another index.
    std::string GetSubItem(int32_t Row, int32_t Index) const;
    void SetSubItem(int32_t Row, int32_t Index, const std::string& Text);
    // The selected rows in list order.
    std::vector<int32_t> SelectedRows() const;
    // The list's own selected row: the current one when selected, else the first selected;
    // -1 without a selection.
    int32_t GetSelectedRow() const;
    void SetRowSelected(int32_t Row, bool Selected);

    // Sorts ascending by column 0 (the captions) or 1 to 5 (sub-items 0 to 4), with the
    // locale's case-sensitive comparison; what a header click does.
    void SortByColumn(int32_t Column);

    QTreeWidget* LayersLV = nullptr;
    QToolButton* ShowLayersBtn = nullptr;
    QToolButton* HideLayersBtn = nullptr;
    QToolButton* ChangeColorBtn = nullptr;
    QToolButton* ShowOnImagesBtn = nullptr;
    QToolButton* HideOnImagesBtn = nullptr;
    QToolButton* ChangePropertiesBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

    TKFormEvent OnShowLayers;
    TKFormEvent OnHideLayers;
    TKFormEvent OnChangeColor;
    TKFormEvent OnChangeProperties;
    TKFormEvent OnShowOnImages;
    TKFormEvent OnHideOnImages;
};
