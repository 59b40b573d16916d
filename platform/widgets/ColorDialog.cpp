/*
 * Runs Qt's colour dialog with the program's colours and custom colour lines converted on the way
 * in and back out. Execute loads the lines it can parse into Qt's slots, shows the dialog, then
 * rewrites all sixteen lines from those slots.
 */
#include "platform/widgets/ColorDialog.h"

#include <QColorDialog>
#include <cstdio>
#include <cstdlib>

namespace {

QColor ToQColor(TColor c)
{
    const TColor rgb = ColorToRGB(c);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQColor(const QColor& c)
{
    return RGB(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
}

// "ColorC=FF8000" -> slot 2, colour 0xFF8000; false for any other line.
bool ParseCustomColor(const std::string& Line, int& Slot, TColor& Color)
{
    // Eight is the shortest match: "Color", a letter, "=" and one digit.
    if (Line.size() < 8 || Line.compare(0, 5, "Color") != 0 || Line[6] != '=')
        return false;
    // Clearing bit 0x20 turns a lower-case letter into its capital: 'c' (0x63) becomes 'C' (0x43).
    const char letter = char(Line[5] & ~0x20);
    if (letter < 'A' || letter > 'P')
        return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(Line.c_str() + 7, &end, 16);
    if (*end != '\0' || value > 0xFFFFFFul)
        return false;
    Slot = letter - 'A';
    Color = TColor(value);
    return true;
}

} // namespace

bool TColorDialog::Execute(QWidget* Parent)
{
    for (int i = 0; i < CustomColors.Count(); ++i) {
        int slot;
        TColor color;
        if (ParseCustomColor(CustomColors[i], slot, color))
            QColorDialog::setCustomColor(slot, ToQColor(color));
    }
    QColorDialog dialog(ToQColor(Color), Parent);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    if (chosen)
        Color = FromQColor(dialog.selectedColor());
    CustomColors.BeginUpdate();
    // Done after a cancel too; only Color depends on the choice.
    CustomColors.Clear();
    for (int i = 0; i < 16; ++i) {
        char line[16];
        // Seven characters, six digits and the terminator take 14 of the 16 bytes.
        std::snprintf(line, sizeof line, "Color%c=%.6X", char('A' + i),
                      unsigned(FromQColor(QColorDialog::customColor(i))));
        CustomColors.Add(line);
    }
    CustomColors.EndUpdate();
    return chosen;
}
