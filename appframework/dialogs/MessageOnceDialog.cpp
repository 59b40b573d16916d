/*
 * Shows a message with a check box that silences it, kept as a nonzero integer under the current
 * user's registry key. ShowMessageOnceUnder reads that value first, runs the dialog only when it
 * is 0, and writes 1 afterwards if the box was ticked.
 */
#include "appframework/dialogs/MessageOnceDialog.h"

#include "appframework/documents/RegistryHelpers.h"
#include "platform/core/QtText.h"
#include "platform/system/Registry.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

TKMessageOnceDialog::TKMessageOnceDialog(QWidget* Parent, const std::string& Caption,
                                         const std::string& Text, int32_t Width)
    : QDialog(Parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(ToQString(Caption));
    // Widths under 200 are raised to 200. Margins of 5 on both sides leave 290 for the text at a
    // width of 300.
    const int ClientWidth = std::max(200, int(Width));
    const int Inner = ClientWidth - 10;

    TextLabel = new QLabel(ToQString(Text), this);
    TextLabel->setWordWrap(true);
    TextLabel->setGeometry(5, 5, Inner, std::max(TextLabel->heightForWidth(Inner), 1));

    DoNotShowBox = new QCheckBox(QStringLiteral("Do not show this message again"), this);
    DoNotShowBox->setChecked(false);
    // QRect::bottom is the last row inside, hence the + 1 before the gap of 5: a label at 5 and 40
    // high ends at 44, so the box starts at 50.
    DoNotShowBox->setGeometry(5, TextLabel->geometry().bottom() + 1 + 5, Inner,
                              DoNotShowBox->sizeHint().height());

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);
    OKButton->setGeometry(ClientWidth - 5 - 75, DoNotShowBox->geometry().bottom() + 1 + 5, 75, 25);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(ClientWidth, OKButton->geometry().bottom() + 1 + 5);
    if (Parent)
        move(Parent->geometry().center() - rect().center());
}

bool TKMessageOnceDialog::DoNotShowAgain() const
{
    return DoNotShowBox->isChecked();
}

bool ShowMessageOnceUnder(QWidget* Parent, const std::string& Key, const std::string& Caption,
                          const std::string& Text, const std::string& ValueName, int32_t Width)
{
    if (RegReadKeyInteger(HKEY_CURRENT_USER, Key, ValueName, 0) != 0)
        return false;
    bool Silence = false;
    {
        TKMessageOnceDialog Dialog(Parent, Caption, Text, Width);
        Dialog.exec();
        // Read however the dialog was closed, so a tick counts after Escape too.
        Silence = Dialog.DoNotShowAgain();
    }
    if (Silence) {
        try {
            RegWriteKeyInteger(HKEY_CURRENT_USER, Key, ValueName, 1);
        } catch (const ERegistryException&) {
            // The key cannot be written: the message shows again next time.
        }
    }
    return true;
}
