// tool-links: appframework
// Shows one window of the application framework, filled with New Zealand names, so that it can
// be looked at (and pictured) under a real window manager:
//   FrameworkWindows <window> [folder]
// with <window> one of the names that FrameworkWindows prints without one. Closing the window
// ends the program.

#include "appframework/dialogs/KBaseDialog.h"
#include "appframework/settingspanel/KCSPDisplayItems.h"
#include "appframework/settingspanel/KCSPGroups.h"
#include "appframework/settingspanel/KCSPItemKinds.h"
#include "appframework/settingspanel/KCSPSliderList.h"
#include "appframework/settingspanel/KCSettingsPanel.h"
#include "appframework/dialogs/KCalculator.h"
#include "appframework/dialogs/KCheckListDlg.h"
#include "appframework/dialogs/KComboboxDlg.h"
#include "appframework/dialogs/KDateDlg.h"
#include "appframework/dialogs/KDirDlg.h"
#include "appframework/dialogs/KEventLogFm.h"
#include "appframework/dialogs/KFileCopyFm.h"
#include "appframework/dialogs/KListDlg.h"
#include "appframework/control/KManagerClasses.h"
#include "appframework/dialogs/KMemoDlg.h"
#include "appframework/mainwindow/KTemplateMainForm.h"
#include "appframework/dialogs/KorvelAboutBox.h"
#include "appframework/dialogs/MessageOnceDialog.h"
#include "platform/core/StringList.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

// Shared by the dialogs below that are built with a key; the backslash at the end is part of it.
const std::string KeyBase = "Software\\Korvel Software\\Frameworkwindows\\1.00\\";

// Names with macrons and one outside the Latin script, spelled as UTF-8 bytes so that they do not
// depend on how the compiler reads the source. A hex escape swallows each hex digit after it, so a
// name with a letter from a to f right behind a macron needs its literal split in two.
TStringList Places()
{
    TStringList s;
    for (const char* name : {"Whang\xC4\x81rei", "Taup\xC5\x8D", "\xC5\x8Ctaki", "Kaik\xC5\x8Dura",
                             "M\xC4\x81ori Bay", "\xE6\x9D\xB1\xE4\xBA\xAC"})
        s.Add(name);
    return s;
}

// A line long enough to need wrapping, an empty one and a short one with a character outside
// ASCII.
TStringList Paragraph()
{
    TStringList s;
    s.Add("Lake Taup\xC5\x8D lies in the caldera of a supervolcano; its outlet, the Waikato River, "
          "is the longest river of New Zealand and runs north past Hamilton to the Tasman Sea at "
          "Port Waikato.");
    s.Add("");
    s.Add("Area 616 km\xC2\xB2, depth 186 m.");
    return s;
}

// Runs a dialog that the caller has built and filled. The answer is dropped, so the program ends
// with 0 whichever button closes the window.
int Dialog(TKBaseDialog& D)
{
    D.Execute(true);
    return 0;
}

// The panel is a local object and show() returns at once, so the event loop has to run in here,
// before the panel is destroyed. The first argument of each Add call says where the item goes:
// into the fold group, into one side of the splitter, or nullptr for neither.
int SettingsPanel()
{
    TKCSettingsPanel panel;
    panel.setWindowTitle("Settings Panel");
    panel.resize(240, 330);
    TKCSPDisplayItems& I = panel.Items();
    I.AddTitle(nullptr, 20, "Map Display", 0, clBtnFace, clBtnText, true);
    I.AddButton(nullptr, "Apply", nullptr, 22, "Apply");
    TKCSPDisplayItemGroup* fold = I.AddFoldGroup(nullptr, 14, "Map Grid", 8, true, "Grid");
    I.AddCheckButton(fold, "Show Map Grid", nullptr, true, 21, 12, false, "Show");
    // Unfolded so that the check button inside it shows from the start.
    fold->SetFoldedUp(false);
    I.AddColorButton(nullptr, "Track colour", nullptr, clRed, 21, 12, "Track");
    I.AddColorCheckButton(nullptr, "Route to \xC5\x8Ctaki", nullptr, clBlue, true, 21, 12,
                          "Route", psSolid, clBlack, bsSolid);
    TKCSPDisplayItemSplitter* split = I.AddSplitter(nullptr, 0, 50, 0, 0, 0, 0);
    I.AddRadioButton(split->GetLeft(), "Metres", nullptr, true, 21, 12, "Metres");
    I.AddRadioButton(split->GetRight(), "Feet", nullptr, false, 21, 12, "Feet");
    I.AddSlider(nullptr, 24, 0, 100, 40, 20, nullptr, "Level");
    I.AddListbox(nullptr, 52, nullptr, "NZMG,NZGD49,NZGD2000,Taup\xC5\x8D", 1, "Datum");
    panel.show();
    return qApp->exec();
}

} // namespace

int main(int argc, char** argv)
{
    // The folder the folder dialog opens in.
    const std::string folder = argc > 2 ? argv[2] : QDir::homePath().toStdString();
    // Nothing in this table builds a widget yet; the functions run only after main has made the
    // QApplication. Each returns the program's exit code, and a new window needs just one more
    // entry here.
    const std::map<std::string, std::function<int()>> windows = {
        {"main",
         [] {
             // The pointer owns the form and destroys it when the event loop has ended, while the
             // QApplication still exists.
             std::unique_ptr<TKTemplateMainForm> form(
                 KCreateMainForm<TKTemplateMainForm>("Padrel", "1.00"));
             form->show();
             return qApp->exec();
         }},
        {"about",
         [] {
             TKorvelAboutBox box;
             box.ApplicationName = "Padrel";
             box.UseDefaultLetters();
             box.DisplayedText = Paragraph();
             box.Execute(nullptr);
             return 0;
         }},
        {"calculator",
         [] {
             TKCalculatorForm form;
             form.SetValueText("616*1000");
             // The comma operator discards the dialog's result and returns 0; the entries below
             // that end this way do the same.
             return form.exec(), 0;
         }},
        {"eventlog",
         [] {
             TKEventLogForm form;
             TStringList events, processes;
             events.Add(EventLogLine(0, "15/12/2026 9:00:00 AM", "Map data opened from Taup\xC5\x8D"));
             events.Add(EventLogLine(2, "15/12/2026 9:05:00 AM", "Plug-in \xC5\x8Ctaki not loaded"));
             processes.Add(EventLogLine(0, "15/12/2026 9:01:00 AM", "Import of Whang\xC4\x81rei"));
             form.Fill(events, processes);
             return form.exec(), 0;
         }},
        {"filecopy",
         [] {
             TFileCopyForm form;
             // Only the texts and the bar are set here, so the two paths need not exist. Unlike
             // the names above, these literals hold the characters themselves and need the source
             // to be read as UTF-8.
             form.CopyFromPanel->setText(QString::fromUtf8("/maps/Taupō/Ōtaki.cme"));
             form.CopyToPanel->setText(QString::fromUtf8("/home/user/Whangārei/Ōtaki.cme"));
             form.ProgressBar->setValue(40);
             return form.exec(), 0;
         }},
        {"messageonce",
         [] {
             TKMessageOnceDialog d(nullptr, "Padrel",
                                   "The map of Taup\xC5\x8D has been updated since it was last "
                                   "opened; your own map objects near \xC5\x8Ctaki are kept.",
                                   300);
             return d.exec(), 0;
         }},
        {"settings", SettingsPanel},
        {"memo",
         [] {
             TKMemoDlg d("Attached Comments", mbOKCancel, false, KeyBase);
             d.SetStrings(Paragraph());
             return Dialog(d);
         }},
        {"viewer",
         [] {
             // The viewer is a plain function with no dialog object to hand over, so this entry
             // does not go through Dialog.
             ShowTextViewer(false, "Information", std::string("Courier"), 600, 400, Paragraph());
             return 0;
         }},
        {"checklist",
         [] {
             TKCheckListDlg d("Layers", mbOKCancel, false, KeyBase);
             const TStringList places = Places();
             // Options with an even index are passed true, the first, third and fifth of the six
             // names, so that both states can be seen.
             for (int i = 0; i < places.Count(); ++i)
                 d.AddOption(places[i], i % 2 == 0);
             return Dialog(d);
         }},
        {"combo",
         [] {
             TKComboboxDlg d("Load Existing Scheme", mbOKCancel, false, KeyBase);
             d.SetStrings(Places());
             return Dialog(d);
         }},
        {"date",
         [] {
             TKDateDlg d("Date", mbOKCancel, false, KeyBase);
             return Dialog(d);
         }},
        {"list",
         [] {
             TKListDlg d("Add New Map Object", mbOKCancel, false, KeyBase);
             d.SetStrings(Places());
             // Set after the strings, as an index needs a list to point into.
             d.SetSelectedIndex(1);
             return Dialog(d);
         }},
        {"fonts",
         [] {
             TKFontListDlg d("Font", mbOKCancel, false, KeyBase);
             return Dialog(d);
         }},
        {"dir",
         [&folder] {
             // The reference to folder stays good because main, which holds the string, is still
             // running when the entry is called.
             TKDirDlg d("Folder", mbOKCancel, false, KeyBase);
             d.SetDirectory(folder);
             return Dialog(d);
         }},
        {"buttons",
         [] {
             // 0x03FF sets the ten lowest bits where the other dialogs pass mbOKCancel; the dialog
             // is widened for the longer row.
             TKBaseDialog d("Replace files in Taup\xC5\x8D?", 0x03FF, false, KeyBase);
             d.SetWidth(700);
             return Dialog(d);
         }},
    };
    // No entry has an empty name, so a call without arguments ends in the usage text as well.
    const std::string name = argc > 1 ? argv[1] : "";
    const auto it = windows.find(name);
    if (it == windows.end()) {
        std::printf("usage: FrameworkWindows <window>; windows:");
        // The map is sorted by key, so the names come out in alphabetical order.
        for (const auto& w : windows)
            std::printf(" %s", w.first.c_str());
        std::printf("\n");
        // Asking for the list is a success; a name that is not in it is an error.
        return name.empty() ? 0 : 1;
    }
    // Qt needs this object before the first widget. Making it only now lets the usage text appear
    // without a display, and the arguments have been copied before Qt may take its own out of
    // argv.
    QApplication app(argc, argv);
    QApplication::setApplicationName("FrameworkWindows");
    return it->second();
}
