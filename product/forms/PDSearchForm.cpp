/*
 * Builds the Search dialog in code, with three tab pages, and turns its controls into the plain
 * values a search needs. Construction creates the widgets, connects their signals and then sets
 * the defaults; loading the settings later overwrites most of those with stored values. The
 * controls themselves are the only copy of the criteria: the getters read them directly and saving
 * goes through the same getters. The position of a combo box entry doubles as its scope, match or
 * action code, so the order of the filled lists matters both to the caller and to the values in
 * the registry.
 */
#include "product/forms/PDSearchForm.h"

#include "appframework/documents/RegistryHelpers.h"
#include "itemframework/text/KCStrings.h"
#include "platform/core/ModalResult.h"
#include "platform/core/QtText.h"
#include "platform/core/StringList.h"
#include "platform/system/Registry.h"
#include "platform/widgets/Screen.h"
#include "product/search/PDPlaceSearch.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

// The scope, match and action defaults are positions in their combo boxes. FormCreate hands them
// to setCurrentIndex without clamping, so each must lie inside the list filled for its box.
constexpr int32_t DefaultSearchScope = ssRoadNames;
constexpr int32_t DefaultMatchMode = mmAllWords;
constexpr int32_t DefaultResultAction = 2;
// Must lie within the slider's range of 100 to 1500, or the slider moves it to the nearer end.
constexpr int32_t DefaultMaxResults = 300;

// The category's object rides on its entry.
constexpr int CategoryObjectRole = Qt::UserRole;

// The buddy must already exist, which is why the constructor makes each control before its label.
QLabel* Caption(QWidget* Parent, const char* Text, QWidget* Buddy)
{
    auto* label = new QLabel(QString::fromUtf8(Text), Parent);
    label->setBuddy(Buddy);
    return label;
}

// Fill writes the entries in code order and entry i is added at index i, so currentIndex can be
// used as the code without a lookup table.
QComboBox* ChoiceList(QWidget* Parent, void (*Fill)(TStringList&))
{
    auto* box = new QComboBox(Parent);
    box->setEditable(false);
    TStringList items;
    Fill(items);
    for (int i = 0; i < items.Count(); ++i)
        box->addItem(ToQString(items[i]));
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

QCheckBox* CheckBox(QWidget* Parent, const char* Text)
{
    return new QCheckBox(QString::fromUtf8(Text), Parent);
}

// An index into Box: the stored value kept inside the list.
void SetChoice(QComboBox* Box, int32_t Value)
{
    // With three entries a stored 7 becomes 2 and a stored -1 becomes 0. The box must have at
    // least one entry, because std::clamp needs an upper bound that is not below the lower one.
    Box->setCurrentIndex(std::clamp(Value, 0, Box->count() - 1));
}

} // namespace

TPDSearchForm::TPDSearchForm(QWidget* Owner, const std::string& DialogsKey)
    : QDialog(Owner), FDialogsKey(DialogsKey)
{
    setWindowTitle(QStringLiteral("Search"));
    // CustomizeWindowHint switches off the default title bar hints, so the title and the close box
    // have to be asked for by name.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    MainPC = new QTabWidget(this);

    auto* searchPage = new QWidget(MainPC);
    SearchForEdit = new QLineEdit(searchPage);
    SearchForLbl = Caption(searchPage, "Search For", SearchForEdit);
    SearchInCB = ChoiceList(searchPage, ListSearchScopes);
    SearchInLbl = Caption(searchPage, "Restrict Search To", SearchInCB);
    SearchMatchCB = ChoiceList(searchPage, ListMatchModes);
    SearchMatchLbl = Caption(searchPage, "Search Results must Match", SearchMatchCB);
    SelectingResultsCB = ChoiceList(searchPage, ListResultActions);
    SelectingResultsLbl =
        Caption(searchPage, "When Selecting Results (in the Results List)", SelectingResultsCB);
    auto* searchLayout = new QVBoxLayout(searchPage);
    const std::pair<QLabel*, QWidget*> searchRows[] = {{SearchForLbl, SearchForEdit},
                                                       {SearchInLbl, SearchInCB},
                                                       {SearchMatchLbl, SearchMatchCB},
                                                       {SelectingResultsLbl, SelectingResultsCB}};
    // Each label sits directly above its control, with a small gap after the pair. The stretch
    // added after the loop takes the spare height, which keeps the rows together at the top of the
    // page.
    for (auto [label, control] : searchRows) {
        searchLayout->addWidget(label);
        searchLayout->addWidget(control);
        searchLayout->addSpacing(4);
    }
    searchLayout->addStretch(1);
    MainPC->addTab(searchPage, QStringLiteral("Search"));

    auto* categoriesPage = new QWidget(MainPC);
    CategoriesCLB = new QListWidget(categoriesPage);
    // With this policy Qt builds the context menu from the widget's own actions, so adding the
    // three actions below is enough and no menu handler is needed.
    CategoriesCLB->setContextMenuPolicy(Qt::ActionsContextMenu);
    CategoriesSelectAllPMI = new QAction(QStringLiteral("Select All"), CategoriesCLB);
    CategoriesDeselectAllPMI = new QAction(QStringLiteral("Deselect All"), CategoriesCLB);
    CategoriesReverseSelectionPMI = new QAction(QStringLiteral("Reverse Selection"), CategoriesCLB);
    CategoriesCLB->addActions(
        {CategoriesSelectAllPMI, CategoriesDeselectAllPMI, CategoriesReverseSelectionPMI});
    auto* categoriesLayout = new QVBoxLayout(categoriesPage);
    categoriesLayout->addWidget(CategoriesCLB);
    MainPC->addTab(categoriesPage, QStringLiteral("Categories"));

    auto* advancedPage = new QWidget(MainPC);
    MaxResultsLbl = new QLabel(advancedPage);
    MaxResultsTB = new QSlider(Qt::Horizontal, advancedPage);
    // The steps of 100 apply to the arrow and page keys. Dragging the handle can stop at any whole
    // number in the range, such as 437, so GetMaxResults need not give a multiple of 100.
    MaxResultsTB->setRange(100, 1500);
    MaxResultsTB->setSingleStep(100);
    MaxResultsTB->setPageStep(100);
    MaxResultsTB->setTickInterval(100);
    MaxResultsTB->setTickPosition(QSlider::TicksBelow);
    MaxResultsLbl->setBuddy(MaxResultsTB);
    ShowTownCB = CheckBox(advancedPage, "Show Closest Town for each Result");
    AppendToResultsCB = CheckBox(advancedPage, "Append New results to Current results");
    ResultsInViewCB = CheckBox(advancedPage, "Only return Results in Current main Map View");
    CaseSensitiveCB = CheckBox(advancedPage, "Case Sensitive Search");
    auto* advancedLayout = new QVBoxLayout(advancedPage);
    advancedLayout->addWidget(MaxResultsLbl);
    advancedLayout->addWidget(MaxResultsTB);
    advancedLayout->addSpacing(6);
    for (QCheckBox* box : {ShowTownCB, AppendToResultsCB, ResultsInViewCB, CaseSensitiveCB})
        advancedLayout->addWidget(box);
    advancedLayout->addStretch(1);
    MainPC->addTab(advancedPage, QStringLiteral("Advanced"));

    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MainPC);
    layout->addLayout(buttons);
    // The window takes the size hint of its layout and cannot be resized, so it follows the
    // largest page and the longest combo box entry.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(MaxResultsTB, &QSlider::valueChanged, this, [this] { MaxResultsTBChange(); });
    // Only the user's choice: loading the settings sets the scope without touching the action.
    connect(SearchInCB, &QComboBox::activated, this, [this] { SearchInCBChange(); });
    connect(CategoriesSelectAllPMI, &QAction::triggered, this,
            [this] { CategoriesSelectAllPMIClick(); });
    connect(CategoriesDeselectAllPMI, &QAction::triggered, this,
            [this] { CategoriesDeselectAllPMIClick(); });
    connect(CategoriesReverseSelectionPMI, &QAction::triggered, this,
            [this] { CategoriesReverseSelectionPMIClick(); });

    // Comes last because it writes to the controls made above and relies on the slider's
    // connection for later changes of the label.
    FormCreate();
}

// Leaves the case, map view and append boxes alone; they keep the unchecked state of a new
// QCheckBox.
void TPDSearchForm::FormCreate()
{
    SearchForEdit->setText(QString::fromUtf8(DefaultSearchText));
    SearchInCB->setCurrentIndex(DefaultSearchScope);
    SearchMatchCB->setCurrentIndex(DefaultMatchMode);
    SelectingResultsCB->setCurrentIndex(DefaultResultAction);
    MaxResultsTB->setValue(DefaultMaxResults);
    ShowTownCB->setChecked(true);
    // The slider signals only a value that differs from its present one, so the label is written
    // here explicitly and has its text whatever the slider held before.
    MaxResultsTBChange();
}

void TPDSearchForm::SetCategories(const TStringList& Categories)
{
    CategoriesCLB->clear();
    for (int i = 0; i < Categories.Count(); ++i) {
        // Giving the list as parent appends the entry, so there is no separate add call and the
        // list widget owns the item.
        auto* item = new QListWidgetItem(ToQString(Categories[i]), CategoriesCLB);
        item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
        // Qt draws a tick box only for an entry that has a check state, so the flag alone would
        // not show one.
        item->setCheckState(Qt::Unchecked);
        // Only the address is kept, as an integer. The list widget never frees the object, which
        // must therefore outlive every use of the pointer handed back by GetCheckedCategories.
        item->setData(CategoryObjectRole,
                      QVariant::fromValue(reinterpret_cast<quintptr>(Categories.Objects(i))));
    }
}

// The text comes back exactly as it stands in the field, so a user who leaves the default prompt
// in place gives that prompt to the caller.
std::string TPDSearchForm::GetSearchText() const
{
    return FromQString(SearchForEdit->text());
}

int32_t TPDSearchForm::GetSearchScope() const
{
    return SearchInCB->currentIndex();
}

int32_t TPDSearchForm::GetMatchMode() const
{
    return SearchMatchCB->currentIndex();
}

int32_t TPDSearchForm::GetResultAction() const
{
    return SelectingResultsCB->currentIndex();
}

bool TPDSearchForm::GetCaseSensitive() const
{
    return CaseSensitiveCB->isChecked();
}

bool TPDSearchForm::GetInViewOnly() const
{
    return ResultsInViewCB->isChecked();
}

bool TPDSearchForm::GetAppendResults() const
{
    return AppendToResultsCB->isChecked();
}

bool TPDSearchForm::GetShowTowns() const
{
    return ShowTownCB->isChecked();
}

int32_t TPDSearchForm::GetMaxResults() const
{
    return MaxResultsTB->value();
}

void TPDSearchForm::GetCheckedCategories(TStringList* List) const
{
    if (!List)
        return;
    // The old content goes even when nothing is ticked, so an empty list means no category was
    // chosen. With A, B and C listed and only A and C ticked, List ends as A, C.
    List->BeginUpdate();
    List->Clear();
    for (int i = 0; i < CategoriesCLB->count(); ++i) {
        const QListWidgetItem* item = CategoriesCLB->item(i);
        if (item->checkState() == Qt::Checked)
            List->AddObject(FromQString(item->text()),
                            reinterpret_cast<void*>(item->data(CategoryObjectRole).value<quintptr>()));
    }
    List->EndUpdate();
}

// Not clamped as SetChoice does: Qt treats an index outside the list as no selection, and
// GetResultAction would then answer -1.
void TPDSearchForm::SetResultAction(int32_t Index)
{
    SelectingResultsCB->setCurrentIndex(Index);
}

void TPDSearchForm::LoadSearchSettings()
{
    TRegistry reg(HKEY_CURRENT_USER);
    bool open = false;
    // An exception while opening counts the same as a missing key, so the form still gets a full
    // set of defaults.
    try {
        open = reg.OpenKeyReadOnly(FDialogsKey);
    } catch (const std::exception&) {
        open = false;
    }
    // Without the key every value is missing.
    auto integer = [&](const char* Name, int32_t Default) {
        // The registry is read only when the key is open; otherwise the default is returned
        // without touching it.
        return open ? RegReadInteger(reg, Name, Default) : Default;
    };
    auto boolean = [&](const char* Name, bool Default) {
        return open ? RegReadBool(reg, Name, Default) : Default;
    };
    std::string text = DefaultSearchText;
    if (open)
        RegReadString(reg, "Search Text", DefaultSearchText, text);
    SearchForEdit->setText(ToQString(text));
    SetChoice(SearchInCB, integer("Search In", DefaultSearchScope));
    SetChoice(SearchMatchCB, integer("Search Match", DefaultMatchMode));
    SetChoice(SelectingResultsCB, integer("Search Select", DefaultResultAction));
    CaseSensitiveCB->setChecked(boolean("Search Case", false));
    ResultsInViewCB->setChecked(boolean("Search In View", false));
    // Needs no clamping helper, because the slider keeps the value in its own range: a stored 5000
    // becomes 1500 and a stored 20 becomes 100. The change signal also rewrites the label.
    MaxResultsTB->setValue(integer("Search Max", DefaultMaxResults));
    ShowTownCB->setChecked(boolean("Search Show Towns", true));
}

void TPDSearchForm::SaveSearchSettings()
{
    TRegistry reg(HKEY_CURRENT_USER);
    // The second argument asks for the key to be created when it does not exist yet, as on a first
    // run.
    if (!reg.OpenKey(FDialogsKey, true))
        throw ERegistryException("Failed to open the key " + FDialogsKey);
    // The value names must match those in LoadSearchSettings, or a setting silently returns to its
    // default. The values are written one by one, so an exception part-way leaves the earlier ones
    // stored.
    reg.WriteString("Search Text", GetSearchText());
    reg.WriteInteger("Search In", GetSearchScope());
    reg.WriteInteger("Search Match", GetMatchMode());
    reg.WriteInteger("Search Select", GetResultAction());
    reg.WriteBool("Search Case", GetCaseSensitive());
    reg.WriteBool("Search In View", GetInViewOnly());
    reg.WriteInteger("Search Max", GetMaxResults());
    reg.WriteBool("Search Show Towns", GetShowTowns());
}

void TPDSearchForm::OKBtnClick()
{
    done(mrOk);
}

void TPDSearchForm::FormShow()
{
    // The search page is brought forward first so that the text field is on view when it takes the
    // focus. With its text selected, typing replaces the previous search.
    MainPC->setCurrentIndex(0);
    SearchForEdit->selectAll();
    SearchForEdit->setFocus();
}

void TPDSearchForm::MaxResultsTBChange()
{
    MaxResultsLbl->setText(QStringLiteral("Max Results Returned: ") +
                           QString::number(MaxResultsTB->value()));
}

void TPDSearchForm::SearchInCBChange()
{
    // Both category scopes choose action 1 and road names choose action 2; other scopes leave the
    // action as it is. Qt sends activated even when the same entry is picked again, so doing that
    // also resets an action the user had changed.
    switch (SearchInCB->currentIndex()) {
    case ssAllCategories:
    case ssSelectedCategories:
        SetResultAction(1);
        break;
    case ssRoadNames:
        SetResultAction(2);
        break;
    default:
        break;
    }
}

template <class F> void TPDSearchForm::SetTicks(F Tick)
{
    QAbstractItemModel* model = CategoriesCLB->model();
    const int count = CategoriesCLB->count();
    // With no entries there is no valid last row to name in the signal below.
    if (count == 0)
        return;
    {
        // Each setCheckState would otherwise send its own change signal through the model. The
        // blocker ends with this block, before the single signal is emitted.
        const QSignalBlocker quiet(model);
        for (int i = 0; i < count; ++i) {
            QListWidgetItem* item = CategoriesCLB->item(i);
            item->setCheckState(Tick(item->checkState() == Qt::Checked) ? Qt::Checked
                                                                         : Qt::Unchecked);
        }
    }
    // The view heard nothing during the loop and needs this to repaint. For five entries it covers
    // rows 0 to 4, and it names only the check state as changed.
    emit model->dataChanged(model->index(0, 0), model->index(count - 1, 0), {Qt::CheckStateRole});
}

void TPDSearchForm::CategoriesSelectAllPMIClick()
{
    SetTicks([](bool) { return true; });
}

void TPDSearchForm::CategoriesDeselectAllPMIClick()
{
    SetTicks([](bool) { return false; });
}

void TPDSearchForm::CategoriesReverseSelectionPMIClick()
{
    SetTicks([](bool Ticked) { return !Ticked; });
}

void TPDSearchForm::setVisible(bool Visible)
{
    // Centres only when going from hidden to shown, and before the base class shows the window, so
    // it appears in place. A repeated call on a visible dialog leaves it where the user moved it.
    if (Visible && !isVisible())
        CentreOnOwner(*this);
    QDialog::setVisible(Visible);
}

void TPDSearchForm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    FormShow();
}

// The base version would finish with QDialog's own Rejected code; this gives exec the same answer
// as the Cancel button.
void TPDSearchForm::reject()
{
    done(mrCancel);
}
