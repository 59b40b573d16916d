/*
 * Runs a two-page dialog that takes two map points, searches the road network of the island they
 * share and keeps the route for its caller. The caller hands over the solver, file names and
 * points before the dialog is shown; Next on the first page then checks them, loads the network,
 * searches and turns to the second page on success. FSearching marks a search in progress:
 * captions are repainted through the event loop meanwhile, so the button handlers return at once
 * while it is set. The network is held only for one search, whereas the route lists stay in the
 * form until they are cleared.
 */
#include "routing/KRouteFindingWizardFm.h"

#include "appframework/control/KManagerClasses.h"
#include "platform/widgets/MessageDialogs.h"
#include "platform/core/ModalResult.h"
#include "platform/core/QtText.h"
#include "platform/widgets/Screen.h"
#include "routing/KRouteFinding.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include <filesystem>
#include <new>
#include <stdexcept>

namespace {

const QString WizardCaption = QStringLiteral("Route Finding");

// An upright rectangle in map units with y growing from Bottom to Top. All four edges count as
// inside, so boxes that share an edge leave no gap between them.
struct TIslandBox {
    MapUnit Left, Right, Bottom, Top;
    bool Holds(const TKMapPoint& P) const
    {
        return P.x >= Left && P.x <= Right && P.y >= Bottom && P.y <= Top;
    }
};

// Each island as two boxes of the map grid.
constexpr TIslandBox NorthIsland[] = {{23427047, 30935864, 61000168, 68432365},
                                      {26376939, 30935864, 59008032, 61000168}};
constexpr TIslandBox SouthIsland[] = {{18750402, 26376939, 58705328, 61201672},
                                      {18750402, 26743286, 52453015, 58705328}};

// The error_code overload reports a missing or unreadable path as false instead of throwing. A
// directory is also false.
bool IsFile(const std::string& FileName)
{
    std::error_code error;
    return !FileName.empty() && std::filesystem::is_regular_file(FileName, error);
}

// The hourglass for the life of the guard, through the cursor stack when there is one.
class TWaitCursor {
public:
    TWaitCursor() : FManager(TKCursorManager::AccessInstance(0))
    {
        if (FManager)
            FManager->PushCursor(crHourGlass);
        else
            SetScreenCursor(crHourGlass);
    }
    // The cursor is popped only if the manager pushed to is still the current instance; after it
    // has gone or been replaced there is nothing of ours to pop.
    ~TWaitCursor()
    {
        if (!FManager)
            SetScreenCursor(crDefault);
        else if (TKCursorManager::AccessInstance(0) == FManager)
            FManager->PopCursor();
    }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
    TKCursorManager* FManager;
};

QCheckBox* CheckedBox(const char* Caption, QWidget* Parent, int Top)
{
    auto* box = new QCheckBox(QString::fromUtf8(Caption), Parent);
    box->setGeometry(10, Top, 150, 19);
    box->setChecked(true);
    return box;
}

} // namespace

// Gives 1 for the north, 2 for the south and 0 for neither. The north is tested first, which
// settles the edge x = 26376939 that both islands' boxes contain: a point there with y = 60000000
// gives 1.
int32_t IslandOfPoint(const TKMapPoint& Point)
{
    for (const TIslandBox& b : NorthIsland)
        if (b.Holds(Point))
            return 1;
    for (const TIslandBox& b : SouthIsland)
        if (b.Holds(Point))
            return 2;
    return 0;
}

TKRouteFindingWizardForm::TKRouteFindingWizardForm(QWidget* Parent) : QDialog(Parent)
{
    setWindowTitle(WizardCaption);
    // The controls are placed at absolute positions without layouts, so the window must not be
    // resized.
    setFixedSize(372, 268);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    Notebook = new QStackedWidget(this);
    Notebook->setGeometry(0, 0, 372, 224);
    auto* first = new QWidget(Notebook);
    BuildFirstPage(first);
    Notebook->addWidget(first);
    auto* second = new QWidget(Notebook);
    BuildSecondPage(second);
    Notebook->addWidget(second);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setGeometry(6, 226, 360, 4);
    NextBtn = new QPushButton(QStringLiteral("&Next"), this);
    NextBtn->setGeometry(126, 236, 75, 25);
    NextBtn->setEnabled(false);
    NextBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setGeometry(206, 236, 75, 25);
    FinishBtn = new QPushButton(QStringLiteral("&Finish"), this);
    FinishBtn->setGeometry(290, 236, 75, 25);
    FinishBtn->setEnabled(false);

    connect(NextBtn, &QPushButton::clicked, this, [this] { NextPage(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelClick(); });
    connect(FinishBtn, &QPushButton::clicked, this, [this] { FinishClick(); });
    // Connected last because adding the first page already emits currentChanged, and PageChanged
    // uses buttons that do not exist until now.
    connect(Notebook, &QStackedWidget::currentChanged, this, [this](int) { PageChanged(); });
}

TKRouteFindingWizardForm::~TKRouteFindingWizardForm() = default;

void TKRouteFindingWizardForm::BuildFirstPage(QWidget* Page)
{
    auto* title = new QLabel(QStringLiteral("Find the best route using"), Page);
    title->setGeometry(12, 8, 348, 18);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);

    auto* types = new QGroupBox(QStringLiteral("Road Type"), Page);
    types->setGeometry(12, 32, 170, 116);
    UseHighwaysCB = CheckedBox("Highways", types, 20);
    UseSealedRoadsCB = CheckedBox("Sealed Roads", types, 42);
    UseMetalledRoadsCB = CheckedBox("Metalled Roads", types, 64);
    UseUnmetalledRoadsCB = CheckedBox("Unmetalled Roads", types, 86);

    auto* lanes = new QGroupBox(QStringLiteral("Number of lanes:"), Page);
    lanes->setGeometry(190, 32, 170, 116);
    // A single ampersand would mark a shortcut key; the doubled one shows as one.
    Use4LaneRoadsCB = CheckedBox("4 && 3 Lane roads", lanes, 20);
    Use2LaneRoadsCB = CheckedBox("2 Lane roads", lanes, 42);
    Use1LaneRoadsCB = CheckedBox("1 Lane Roads", lanes, 64);

    QuickSearchRB = new QRadioButton(QStringLiteral("Quick Search"), Page);
    QuickSearchRB->setGeometry(22, 160, 150, 19);
    QuickSearchRB->setChecked(true);
    ExtensiveSearchRB = new QRadioButton(QStringLiteral("Extensive Search"), Page);
    ExtensiveSearchRB->setGeometry(22, 184, 150, 19);
}

void TKRouteFindingWizardForm::BuildSecondPage(QWidget* Page)
{
    auto* title = new QLabel(QStringLiteral("New route calculated."), Page);
    title->setGeometry(12, 8, 348, 18);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);

    SetNewStartToRouteEndCB =
        new QCheckBox(QStringLiteral("Set New Route Start from this Route End"), Page);
    SetNewStartToRouteEndCB->setGeometry(22, 44, 330, 19);
    SetNewStartToRouteEndCB->setChecked(true);
    AppendToRouteRB = new QRadioButton(QStringLiteral("Append new route to current route"), Page);
    AppendToRouteRB->setGeometry(22, 84, 330, 19);
    ClearBeforeAppendRB =
        new QRadioButton(QStringLiteral("Replace current route with the new route"), Page);
    ClearBeforeAppendRB->setGeometry(22, 108, 330, 19);
    ClearBeforeAppendRB->setChecked(true);
}

// The form keeps the bare pointer and never deletes it, so the solver must outlive its use here.
// The buttons are not refreshed by this or the point setters; showing the form or calling Reset
// does that.
void TKRouteFindingWizardForm::SetSolver(TKRouteSolver* Solver)
{
    FSolver = Solver;
}

// The names are stored unchecked and tested when a search starts. Inside this method the
// parameters hide the box arrays of the same names.
void TKRouteFindingWizardForm::SetNetworkFileNames(const std::string& NorthIsland,
                                                   const std::string& SouthIsland)
{
    FNorthIslandFileName = NorthIsland;
    FSouthIslandFileName = SouthIsland;
}

void TKRouteFindingWizardForm::SetStartPoint(const TKMapPoint& Point)
{
    FStartPoint = Point;
}

void TKRouteFindingWizardForm::SetEndPoint(const TKMapPoint& Point)
{
    FEndPoint = Point;
}

void TKRouteFindingWizardForm::Reset()
{
    ClearResults();
    // Setting the index that is already current emits no signal, so the first page needs the
    // direct call.
    if (Notebook->currentIndex() != 0)
        Notebook->setCurrentIndex(0); // refreshes the buttons
    else
        PageChanged();
}

void TKRouteFindingWizardForm::ClearResults()
{
    FRoadNames.clear();
    FPointCounts.clear();
    FPointArrays.clear();
    FNodes.clear();
}

bool TKRouteFindingWizardForm::GetClearBeforeAppend() const
{
    return ClearBeforeAppendRB->isChecked();
}

bool TKRouteFindingWizardForm::GetSetNewStartToRouteEnd() const
{
    return SetNewStartToRouteEndCB->isChecked();
}

int32_t TKRouteFindingWizardForm::GetPageIndex() const
{
    return Notebook->currentIndex();
}

// Next and Finish are always opposites. On the first page with a solver and both points set, Next
// is on; if one of these is lacking, or on the last page, Finish is on instead.
void TKRouteFindingWizardForm::PageChanged()
{
    if (FSearching)
        return; // the buttons stay off until the search is over
    const bool last = Notebook->currentIndex() >= Notebook->count() - 1;
    const bool next = !last && FSolver && FStartPoint != NoRoutePoint && FEndPoint != NoRoutePoint;
    NextBtn->setEnabled(next);
    FinishBtn->setEnabled(!next);
    // Enter presses the button that leads on: Next, and Finish on the last page.
    NextBtn->setDefault(next);
    FinishBtn->setDefault(!next);
}

void TKRouteFindingWizardForm::NextPage()
{
    if (FSearching)
        return;
    const int page = Notebook->currentIndex();
    // The first page is left by SearchNetwork, and only when a route was found; otherwise the user
    // stays here to change the settings.
    if (page == 0) {
        FindRoute();
        return;
    }
    if (page < Notebook->count() - 1)
        Notebook->setCurrentIndex(page + 1);
}

void TKRouteFindingWizardForm::PreviousPage()
{
    if (!FSearching && Notebook->currentIndex() > 0)
        Notebook->setCurrentIndex(Notebook->currentIndex() - 1);
}

// Closes with the same result as Finish, so the emptied lists are what tells the caller that there
// is no route to take.
void TKRouteFindingWizardForm::CancelClick()
{
    if (FSearching)
        return;
    ClearResults();
    done(mrOk);
}

void TKRouteFindingWizardForm::FinishClick()
{
    if (!FSearching)
        done(mrOk);
}

// Escape and the window's close button arrive here, and so are ignored during a search like the
// Cancel button.
void TKRouteFindingWizardForm::reject()
{
    CancelClick();
}

void TKRouteFindingWizardForm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    PageChanged();
}

void TKRouteFindingWizardForm::ShowCaption(const QString& Caption)
{
    setWindowTitle(Caption);
    // Let the caption reach the screen during the search; buttons and keys wait.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Checks the input, runs the search under a wait cursor with the buttons off, and reports at most
// one message at the end.
void TKRouteFindingWizardForm::FindRoute()
{
    if (!FSolver || FStartPoint == NoRoutePoint || FEndPoint == NoRoutePoint)
        return;
    const int32_t island = IslandOfPoint(FStartPoint);
    // The test for 0 is needed because two points off both islands would otherwise compare as
    // equal.
    if (island == 0 || island != IslandOfPoint(FEndPoint)) {
        ShowInformation("Start/End points should be on the same island. You can easily define "
                        "routes across islands by doing two seperate routes.");
        return;
    }
    const std::string& file = island == 1 ? FNorthIslandFileName : FSouthIslandFileName;
    if (!IsFile(file)) {
        ShowInformation("Unable to locate the route data file (" + file + ").");
        return;
    }

    bool loadFailed = false, noRoute = false;
    std::string error, damage;
    {
        // The block ends before any message is shown, so the normal cursor is back by then.
        TWaitCursor hourglass;
        NextBtn->setEnabled(false);
        CancelBtn->setEnabled(false);
        FinishBtn->setEnabled(false);
        // Must be set before the first ShowCaption, which lets pending events run.
        FSearching = true;
        ShowCaption(QStringLiteral("Route Finding: Loading route data..."));
        ClearResults();
        try {
            SearchNetwork(loadFailed, noRoute);
        } catch (const std::bad_alloc&) {
            loadFailed = true;
        } catch (const std::exception& e) {
            error = e.what();
        }
        // Read after SearchNetwork has cleared the solver on its normal path, so the text has to
        // survive Clear(). A damaged record met during the search sets noRoute as well, and this
        // text then takes precedence over the no-route message.
        damage = FSolver->GetLastError();
        if (loadFailed || !error.empty()) {
            // Nothing half-found is handed on, and the network's memory is given back.
            ClearResults();
            FSolver->Clear();
        }
        FSearching = false;
        CancelBtn->setEnabled(true);
        setWindowTitle(WizardCaption);
    }
    // A page turn during the search reached PageChanged while FSearching was set and was skipped,
    // so the buttons are brought up to date here.
    PageChanged();
    // A damaged file is named with what is wrong; the memory message is for memory alone.
    if (!damage.empty())
        ShowError("The road network \"" + file + "\" cannot be used: " + damage + ".");
    else if (loadFailed)
        ShowError("Unable to load route finding data. Please close some applications and try "
                  "again.");
    else if (!error.empty())
        ShowError(error);
    else if (noRoute)
        ShowInformation("Unable to find a route between supplied points. Try using different "
                        "search settings to extend the search.");
}

// Called by FindRoute alone, after it has ruled out island 0, so anything but 1 means the south.
// It returns early on a failed load and may throw; in both cases the caller clears the solver.
void TKRouteFindingWizardForm::SearchNetwork(bool& LoadFailed, bool& NoRoute)
{
    const int32_t island = IslandOfPoint(FStartPoint);
    if (!FSolver->LoadNetwork(island == 1 ? FNorthIslandFileName : FSouthIslandFileName)) {
        LoadFailed = true;
        return;
    }
    FSolver->SetOptions(UseHighwaysCB->isChecked(), UseSealedRoadsCB->isChecked(),
                        UseMetalledRoadsCB->isChecked(), UseUnmetalledRoadsCB->isChecked(),
                        Use4LaneRoadsCB->isChecked(), Use2LaneRoadsCB->isChecked(),
                        Use1LaneRoadsCB->isChecked());
    // SetOptions has no argument for this factor, so it is set for each search; an earlier 5.0
    // would otherwise carry over into a quick search.
    FSolver->Options().DetourFactor = QuickSearchRB->isChecked() ? 1.5 : 5.0;
    const QString solving = QStringLiteral("Route Finding: Solving best route...");
    ShowCaption(solving);
    // The caption text is captured by reference and outlives the search call. At 45 percent the
    // title reads "Route Finding: Solving best route...45%".
    auto progress = [this, &solving](void*, TKRouteSolver*, int32_t Percent) {
        ShowCaption(solving + QString::number(Percent) + QLatin1Char('%'));
    };
    if (FSolver->FindRoute(FStartPoint, FEndPoint, progress, this, FRoadNames, FPointCounts,
                           FPointArrays, FNodes))
        Notebook->setCurrentIndex(1);
    else
        NoRoute = true;
    ShowCaption(QStringLiteral("Route Finding: Finalizing route..."));
    // Releases the network whether or not a route was found. The results are in the form's own
    // lists, and the next search loads the file again.
    FSolver->Clear();
}
