#pragma once

// The "Route Finding" wizard: page 1 collects the search options and runs the route solver on
// the network of the island both end points lie on; page 2 says a route was found and asks how
// it joins the current route. The caller keeps the form, sets its state before each showing
// and reads the result after it closes:
//
//     wizard.SetSolver(&solver);
//     wizard.SetNetworkFileNames(folder + "/NIAllRoads.rdn", folder + "/SIAllRoads.rdn");
//     wizard.SetStartPoint(start);
//     wizard.SetEndPoint(end);
//     wizard.Reset();
//     wizard.exec();                         // always OK: Cancel leaves no result
//     if (!wizard.GetPointArrays().empty())  // one named polyline per road piece
//         ... build the legs; GetClearBeforeAppend(), GetSetNewStartToRouteEnd() ...
//
// The solver is cleared after every search, so each search loads its island's network afresh.

#include "mapengine/geometry/KMapTypes.h"

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TKRouteSolver;

// The "none" map point: no start or end chosen yet.
inline constexpr TKMapPoint NoRoutePoint{INT32_MIN, INT32_MIN};

// 1 North Island, 2 South Island, 0 neither (edges belong to the island).
int32_t IslandOfPoint(const TKMapPoint& Point);

class TKRouteFindingWizardForm : public QDialog {
public:
    explicit TKRouteFindingWizardForm(QWidget* Parent = nullptr);
    ~TKRouteFindingWizardForm() override;

    // The caller's solver, not owned; none disables Next.
    void SetSolver(TKRouteSolver* Solver);
    TKRouteSolver* GetSolver() const { return FSolver; }
    void SetNetworkFileNames(const std::string& NorthIsland, const std::string& SouthIsland);
    const std::string& GetNorthIslandFileName() const { return FNorthIslandFileName; }
    const std::string& GetSouthIslandFileName() const { return FSouthIslandFileName; }
    void SetStartPoint(const TKMapPoint& Point);
    void SetEndPoint(const TKMapPoint& Point);
    const TKMapPoint& GetStartPoint() const { return FStartPoint; }
    const TKMapPoint& GetEndPoint() const { return FEndPoint; }

    // Empties the results and goes back to page 1.
    void Reset();
    void ClearResults();
    bool GetClearBeforeAppend() const;
    bool GetSetNewStartToRouteEnd() const;

    // The route of the last search, index-aligned: road name, point count and points of each
    // piece; the node chain from start to end.
    const std::vector<std::string>& GetRoadNames() const { return FRoadNames; }
    const std::vector<int32_t>& GetPointCounts() const { return FPointCounts; }
    const std::vector<std::vector<TKMapPoint>>& GetPointArrays() const { return FPointArrays; }
    const std::vector<int32_t>& GetNodes() const { return FNodes; }

    int32_t GetPageIndex() const;
    // Next on page 1 searches; on later pages it only turns the page.
    void NextPage();
    void PreviousPage();
    // Next is enabled on every page but the last once a solver and both points are set;
    // Finish exactly when Next is not.
    void PageChanged();
    // Clears the results and closes with OK, so the caller finds no route.
    void CancelClick();
    void FinishClick();
    bool IsSearching() const { return FSearching; }

    QStackedWidget* Notebook = nullptr;
    QPushButton* NextBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* FinishBtn = nullptr;
    QCheckBox* UseHighwaysCB = nullptr;
    QCheckBox* UseSealedRoadsCB = nullptr;
    QCheckBox* UseMetalledRoadsCB = nullptr;
    QCheckBox* UseUnmetalledRoadsCB = nullptr;
    QCheckBox* Use4LaneRoadsCB = nullptr;
    QCheckBox* Use2LaneRoadsCB = nullptr;
    QCheckBox* Use1LaneRoadsCB = nullptr;
    QRadioButton* QuickSearchRB = nullptr;
    QRadioButton* ExtensiveSearchRB = nullptr;
    QCheckBox* SetNewStartToRouteEndCB = nullptr;
    QRadioButton* AppendToRouteRB = nullptr;
    QRadioButton* ClearBeforeAppendRB = nullptr;

protected:
    // Esc and the close box act as Cancel; ignored while a search runs.
    void reject() override;
    void showEvent(QShowEvent* Event) override;

private:
    void FindRoute();
    void SearchNetwork(bool& LoadFailed, bool& NoRoute);
    void ShowCaption(const QString& Caption);
    void BuildFirstPage(QWidget* Page);
    void BuildSecondPage(QWidget* Page);

    TKRouteSolver* FSolver = nullptr;
    std::string FNorthIslandFileName;
    std::string FSouthIslandFileName;
    TKMapPoint FStartPoint = NoRoutePoint;
    TKMapPoint FEndPoint = NoRoutePoint;
    bool FSearching = false;

    std::vector<std::string> FRoadNames;
    std::vector<int32_t> FPointCounts;
    std::vector<std::vector<TKMapPoint>> FPointArrays;
    std::vector<int32_t> FNodes;
};
