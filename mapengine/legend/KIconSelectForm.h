#pragma once

// TKIconSelectForm: "Select Icon", the images of an image list as large icons to pick one,
// optionally with a "None" entry. An item's data is the icon number + 1, 0 for "None".
//
//     TKIconSelectForm Form;
//     Form.SetImages(&Icons, true);
//     if (Form.exec() == mrOk) Icon = Form.GetSelectedData() - 1;

#include <QDialog>
#include <cstdint>

class QListWidget;
class QPushButton;
class TImageList;

class TKIconSelectForm : public QDialog {
    Q_OBJECT

public:
    explicit TKIconSelectForm(QWidget* Parent = nullptr);
    ~TKIconSelectForm() override;

    // Images may be none: then only "None" (with WithNone) is offered.
    void SetImages(const TImageList* Images, bool WithNone);
    // The chosen item's data; -1 without a choice.
    int32_t GetSelectedData() const;

    QListWidget* IconLV = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* OKBtn = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;
};
