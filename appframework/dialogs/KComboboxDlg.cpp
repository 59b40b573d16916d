#include "appframework/dialogs/KComboboxDlg.h"

#include "platform/core/QtText.h"
#include "platform/core/StringList.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

TKComboboxDlg::TKComboboxDlg(const std::string& Caption, TKDialogButtons Buttons,
                             bool RememberPosition, const std::string& RegistryKeyBase)
{
    Create(Caption, Buttons, RememberPosition, RegistryKeyBase);
    Combo = new QComboBox(Form());
    Combo->setEditable(true);
    // What the user types is the answer; it does not become an entry.
    Combo->setInsertPolicy(QComboBox::NoInsert);
    Combo->setGeometry(5, 5, 250, Combo->sizeHint().height());
    SetClientSize(Combo->width() + 10, Combo->height() + 41);
    FMainControl = Combo;
    PlaceForm();
}

void TKComboboxDlg::SetItems(const TStringList& Strings)
{
    const QString text = Combo->currentText();
    Combo->clear();
    for (int i = 0; i < Strings.Count(); ++i)
        Combo->addItem(ToQString(Strings[i]));
    Combo->setEditText(text);
}

std::string TKComboboxDlg::GetText() const
{
    return FromQString(Combo->currentText());
}

void TKComboboxDlg::SetText(const std::string& Text)
{
    Combo->setEditText(ToQString(Text));
}
