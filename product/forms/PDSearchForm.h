#pragma once

// "Search": the criteria of a place-name, road-name or user-data search. The form only collects
// them; the form controller runs the search with the search controller and shows the results.
//
// The form controller makes it once, after the search controller has loaded its categories:
//
//     SearchForm = new TPDSearchForm(MainForm, Keys.Dialogs); // the Dialogs key, with its "\"
//     SearchForm->SetCategories(SearchControler->Categories);  // entries carry their objects
//     SearchForm->LoadSearchSettings();
//     if (SearchForm->exec() == mrOk)                          // each F3
//         ... GetSearchText(), GetSearchScope(), GetCheckedCategories(&list) ...
//     SearchForm->SaveSearchSettings();                        // at shutdown
//
// The control values stay between showings. Eight of them are kept in the registry under the
// Dialogs key ("Search Text", "Search In", "Search Match", "Search Select", "Search Case",
// "Search In View", "Search Max", "Search Show Towns"); "Append New results to Current
// results" and the category ticks are not.

#include <QDialog>

#include <cstdint>
#include <string>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QTabWidget;
class TStringList;

inline constexpr const char* DefaultSearchText = "Enter Word(s) to Search For";

class TPDSearchForm : public QDialog {
    Q_OBJECT

public:
    TPDSearchForm(QWidget* Owner, const std::string& DialogsKey);

    // The category list's entries, replacing what it held; each carries the category's object.
    void SetCategories(const TStringList& Categories);

    std::string GetSearchText() const;
    int32_t GetSearchScope() const;
    int32_t GetMatchMode() const;
    int32_t GetResultAction() const;
    bool GetCaseSensitive() const;
    bool GetInViewOnly() const;
    bool GetAppendResults() const;
    bool GetShowTowns() const;
    int32_t GetMaxResults() const;
    // Clears List and adds each ticked category (caption and object) in list order; nothing
    // for no list.
    void GetCheckedCategories(TStringList* List) const;
    void SetResultAction(int32_t Index);

    // Missing or unreadable values give their defaults; the choices are kept inside their lists.
    void LoadSearchSettings();
    // Raises ERegistryException when a value cannot be stored.
    void SaveSearchSettings();

    void FormCreate();
    void FormShow();
    // Closes with OK, whatever is ticked.
    void OKBtnClick();
    void MaxResultsTBChange();
    // The user's choice of a scope suggests how its results are best shown.
    void SearchInCBChange();
    void CategoriesSelectAllPMIClick();
    void CategoriesDeselectAllPMIClick();
    void CategoriesReverseSelectionPMIClick();
    // Escape and the close box answer Cancel.
    void reject() override;
    // Centred on the owner at each showing.
    void setVisible(bool Visible) override;

    QTabWidget* MainPC;
    QLabel* SearchForLbl;
    QLineEdit* SearchForEdit;
    QLabel* SearchInLbl;
    QComboBox* SearchInCB;
    QLabel* SearchMatchLbl;
    QComboBox* SearchMatchCB;
    QLabel* SelectingResultsLbl;
    QComboBox* SelectingResultsCB;
    QListWidget* CategoriesCLB;
    QAction* CategoriesSelectAllPMI;
    QAction* CategoriesDeselectAllPMI;
    QAction* CategoriesReverseSelectionPMI;
    QSlider* MaxResultsTB;
    QLabel* MaxResultsLbl;
    QCheckBox* ShowTownCB;
    QCheckBox* AppendToResultsCB;
    QCheckBox* ResultsInViewCB;
    QCheckBox* CaseSensitiveCB;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    // Every entry's tick from what Tick answers for its current state, as one change of the
    // list.
    template <class F> void SetTicks(F Tick);

    std::string FDialogsKey;
};
