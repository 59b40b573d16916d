// The General Tools window's print page: the print settings, the preview and the "Print"
// button, with the comments of user lines and shapes as the objects' printed information.

#include "product/forms/PDGenToolsForm.h"

#include "appframework/paint/PaintPanel.h"
#include "appframework/paint/PaintPanelHost.h"
#include "appframework/settingspanel/KCSettingsPanel.h"
#include "mapengine/print/KMapPrintPrevManager.h"
#include "platform/core/StringList.h"
#include "product/data/PDUserMapObjs.h"
#include "product/forms/PDGenToolsForm_p.h"

#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <algorithm>
#include <fstream>

using namespace gentools;

namespace {

constexpr int32_t SettingsWidth = 185;
constexpr int32_t PreviewMinWidth = 150;
// Caps what one object can add to the print; lines after the first 5000 are left out.
constexpr int32_t MaxInfoLines = 5000;

} // namespace

void TPDGenToolsForm::InitPrintPage()
{
    QWidget* page = PageWidget(gtpPrint);
    // Held in a local until the page is complete. If a step below throws, the manager is freed and
    // the member stays unset, which the print and redraw methods check for.
    auto manager = std::make_unique<TKMapPrintPrevManager>();
    manager->SetIconRoot(FLinks.IconPoints);
    manager->SetUserObjectRoot(FLinks.UserMapObjs);
    manager->SetImageRoot(FLinks.GeoImages);
    // Both callbacks capture the form, so the manager must not outlive it.
    manager->OnHasPrintInfo = [this](TKCItem* Item) { return HasPrintInfo(Item); };
    manager->OnGetPrintInfo = [this](TKCItem* Item, TStringList& Lines) {
        GetPrintInfo(Item, Lines);
    };

    QFrame* client = CreatePanel(page, false, 0, 0);
    client->setObjectName("PrintPanel");
    FillWith(page, client);
    auto* settings = new TKCSettingsPanel();
    settings->setObjectName("PrintSettingsPanel");
    settings->SetIndentBorderStyle(ibsSunken);
    // The canvas host is optional on this page: without it the panels are still built, only not
    // connected.
    if (FLinks.Host)
        settings->ConnectAppControl(*FLinks.Host);
    settings->SetAutoRefresh(true);
    QFrame* right = CreatePanel(nullptr, false, 0, 0);
    QFrame* row = CreatePanel(right, false, 0, ButtonRowHeight);
    right->layout()->addWidget(row);
    QPushButton* print = CreatePanelButton(row, "Print");
    print->setObjectName("PrintBtn");
    auto* preview = new TPaintPanel(right);
    preview->setObjectName("PrintPreviewPanel");
    preview->SetIndentBorderStyle(ibsSunken);
    if (FLinks.Host)
        preview->ConnectAppControl(*FLinks.Host);
    right->layout()->addWidget(preview);
    QSplitter* splitter =
        CreateSplitter(client, Qt::Horizontal, settings, right, SettingsWidth, PreviewMinWidth);
    FillWith(client, splitter);

    // Takes the settings panel's items and the preview, so both must exist by now.
    manager->Initialize(Need(FLinks.MainMap, "main map"), &settings->Items(), preview);
    // On the built panel: "Print User Object Info" starts ticked.
    manager->SetObjectInfoAvailable(true);
    // 185 pixels, or as much more as the screen's fonts need to show every caption whole
    // ("Page Orientation", "Print Map Scale" in their half columns); the window widens with it.
    const int32_t width = settings->LeastWidthForTexts(SettingsWidth, 2 * SettingsWidth);
    settings->setMinimumWidth(width);
    // The preview gets what the settings leave, but asks for no less than 150: a splitter of 600
    // with settings of 185 gives 415, one of 300 would leave 115 and asks for 150.
    splitter->setSizes({width, std::max(PreviewMinWidth, splitter->width() - width)});
    connect(print, &QPushButton::clicked, this, [this] { PrintClick(); });
    PrintSettingsPanel = settings;
    PrintBtn = print;
    PrintPreviewPanel = preview;
    FPrintManager = std::move(manager);
}

// Null and other item types fail the cast and answer false. Comments number 0 counts as attached;
// only negative numbers mean none.
bool TPDGenToolsForm::HasPrintInfo(TKCItem* Item) const
{
    auto* object = dynamic_cast<TPDPolyMapObj*>(Item);
    return object && object->GetMapData() && object->GetCommentsID() >= 0;
}

void TPDGenToolsForm::GetPrintInfo(TKCItem* Item, TStringList& Lines) const
{
    // Cleared before the test, so an object without comments returns an empty list and not the
    // caller's earlier lines.
    Lines.Clear();
    if (!HasPrintInfo(Item))
        return;
    // The plain cast is sound because HasPrintInfo has just checked the type.
    auto* object = static_cast<TPDPolyMapObj*>(Item);
    // A file that cannot be opened makes the first read fail, which leaves the list empty without
    // an error. Binary mode keeps carriage returns on every platform, so the loop strips them
    // itself.
    std::ifstream file(FLinks.DataFolder + "/" + UMOCommentsFileName(object->GetCommentsID()),
                       std::ios::binary);
    std::string line;
    // The count is tested first, so no line is read beyond the cap. A text "a\r\n\r\nb" gives "a",
    // an empty line and "b".
    while (Lines.Count() < MaxInfoLines && std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        Lines.Add(line);
    }
}

void TPDGenToolsForm::PrintClick()
{
    if (!FPrintManager)
        return;
    // The title carries the selected page number only when a mural is printed.
    FPrintManager->Print(this, FPrintManager->PrintMural
                                   ? "Padrel Mural " +
                                         std::to_string(FPrintManager->GetSelectedMuralPage())
                                   : "Padrel Map");
}

// Redraws can be frequent, so the preview picture is renewed only while the window is visible with
// this page in front and built.
void TPDGenToolsForm::MapRedrawn()
{
    if (isVisible() && GetPage() == gtpPrint && IsPageReady(gtpPrint) && FPrintManager)
        FPrintManager->UpdateMapPicture();
}
