// The editor's popup menu (data views, ranges, alternative names, calculators and equations,
// the Enter and item-request modes, defaults, copying the rows), and the companion memo.

#include "databrowser/editor/KCEditor.h"

#include "databrowser/equations/KCEquations.h"

#include "appframework/control/KCConfigManager.h"
#include "browserservices/KCEConfig.h"
#include "browserservices/KCEConfigs.h"
#include "itemframework/items/KC.h"
#include "itemframework/equations/KCEquationParser.h"
#include "itemframework/menus/KCItemMenu.h"
#include "platform/core/QtText.h"
#include "platform/core/StringList.h"
#include "platform/widgets/MenuItems.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTextEdit>

namespace {

// Mode is stored as the action's data and compared with the editor's field when the submenu opens,
// so ticks do not depend on the order of the entries.
struct TModeEntry {
    const char* Caption;
    uint8_t Mode;
};
// The codes are those that EditKeyUp switches on, and the list is in display order, so 5 stands
// before 3. Mode 6, which EditKeyUp also handles, has no entry here, and no entry is ticked while
// it is set.
constexpr TModeEntry EnterModes[] = {
    {"Just Accept Value", 0},     {"Move To Next Field", 1},          {"Move to Previous Field", 2},
    {"Move to Next Editable Field", 5}, {"Move to Next Item", 3}, {"Move to Previous Item", 4},
};
constexpr TModeEntry MatchModes[] = {{"Match Current Type", 1}, {"Any Type", 0}};

// Refuses only when both casts succeed and the manager says no. With another kind of manager or
// config, or a null one, the answer is true.
bool MayUseConfig(TAbsKCEConfig* Config)
{
    auto* manager = dynamic_cast<TKCConfigManager*>(TKConfigManager::AccessInstance(0));
    auto* entry = dynamic_cast<TKCEConfig*>(Config);
    return !manager || !entry || manager->CanUseView(entry);
}

} // namespace

// The menu is built on the first call with On and then kept. Turning it off only changes the
// context menu policy, so the signals are connected once however often this is switched.
void TKCEditor::SetUsePopupMenu(bool On)
{
    if (On && !PopupMenu) {
        PopupMenu = std::make_unique<QMenu>();
        ViewsMenu = PopupMenu->addMenu(QStringLiteral("Views"));
        RangesMenu = PopupMenu->addMenu(QStringLiteral("Ranges"));
        AltNamesMenu = PopupMenu->addMenu(QStringLiteral("Alternative Names"));
        EquationsMenu = PopupMenu->addMenu(QStringLiteral("Apply Equations"));
        PopupMenu->addSeparator();
        EnterMenu = PopupMenu->addMenu(QStringLiteral("On Enter"));
        for (const TModeEntry& e : EnterModes) {
            QAction* a = EnterMenu->addAction(QString::fromLatin1(e.Caption));
            a->setCheckable(true);
            a->setData(e.Mode);
            // The mode is copied into the lambda, which runs long after the loop variable is gone.
            QObject::connect(a, &QAction::triggered, this, [this, m = e.Mode] { OnEnterMode = m; });
        }
        // Ticks are set from OnEnterMode each time the submenu opens, because a click toggles a
        // checkable action by itself and would leave the earlier choice ticked too.
        QObject::connect(EnterMenu, &QMenu::aboutToShow, this, [this] {
            for (QAction* a : EnterMenu->actions())
                a->setChecked(a->data().toInt() == OnEnterMode);
        });
        SelectMenu = PopupMenu->addMenu(QStringLiteral("On Select Next/Previous Item"));
        for (const TModeEntry& e : MatchModes) {
            QAction* a = SelectMenu->addAction(QString::fromLatin1(e.Caption));
            a->setCheckable(true);
            a->setData(e.Mode);
            QObject::connect(a, &QAction::triggered, this,
                             [this, m = e.Mode] { SelectNextMatch = m; });
        }
        QObject::connect(SelectMenu, &QMenu::aboutToShow, this, [this] {
            for (QAction* a : SelectMenu->actions())
                a->setChecked(a->data().toInt() == SelectNextMatch);
        });
        PopupMenu->addSeparator();
        QObject::connect(PopupMenu->addAction(QStringLiteral("Apply Default Values")),
                         &QAction::triggered, this, [this] { ApplyDefaultValues(); });
        QObject::connect(PopupMenu->addAction(QStringLiteral("Copy Field Names/Values to Clipboard")),
                         &QAction::triggered, this, [this] { CopyRowsToClipboard(); });
        QObject::connect(PopupMenu.get(), &QMenu::aboutToShow, this, [this] { PopupMenuOpening(); });
        // The signal gives a position in the widget's coordinates, while popup expects global
        // ones, hence mapToGlobal.
        QObject::connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
            if (PopupMenu && contextMenuPolicy() == Qt::CustomContextMenu)
                PopupMenu->popup(mapToGlobal(At));
        });
    }
    setContextMenuPolicy(On ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
}

// Runs each time the popup is about to show, so the submenus follow the item and configuration
// sets of that moment.
void TKCEditor::PopupMenuOpening()
{
    if (!PopupMenu)
        return;
    const bool items = GetFirstItem() != nullptr;
    // This must come before the FillConfigMenu calls: they disable a submenu that has no set, and
    // enabling afterwards would undo that.
    for (QMenu* m : {ViewsMenu, RangesMenu, AltNamesMenu, EquationsMenu})
        m->menuAction()->setEnabled(items);
    FillConfigMenu(ViewsMenu, ViewSet);
    FillConfigMenu(RangesMenu, RangeSet);
    FillConfigMenu(AltNamesMenu, AltNameSet);
    FillEquationsMenu();
}

// Offers the configurations that Set lists for the first item's class, each entry carrying its
// position in that list, and ticks the selected one. Without an item or a set the menu stays
// empty.
void TKCEditor::FillConfigMenu(QMenu* Menu, TAbsKCEConfigSet* Set)
{
    Menu->clear();
    if (!Set)
        Menu->menuAction()->setEnabled(false);
    TKCItem* first = GetFirstItem();
    if (!Set || !first)
        return;
    TKCItemClass cls = &first->ClassType();
    TAbsKCEConfig* selected = nullptr;
    TStringList names;
    Set->ListConfigs(cls, selected, names);
    // Lists the configurations again at the click and goes by position, so it holds no config
    // pointer from when the menu was filled. A position outside the list selects null, as Factory
    // Default does: -1 is that entry, and 3 is outside a list of three. The rows are rebuilt
    // before the repaint because they depend on the selected configuration.
    auto choose = [this, Set, cls](int32_t Position) {
        TStringList list;
        TAbsKCEConfig* current = nullptr;
        Set->ListConfigs(cls, current, list);
        TAbsKCEConfig* config =
            Position >= 0 && Position < list.Count() ? list.ObjectAs<TAbsKCEConfig>(Position) : nullptr;
        Set->SetSelectedConfig(cls, config);
        BuildRows();
        Invalidate();
    };
    for (int i = 0; i < names.Count(); ++i) {
        auto* config = names.ObjectAs<TAbsKCEConfig>(i);
        QAction* a = Menu->addAction(ToQString(NameInCaption(names[i])));
        a->setData(i);
        a->setCheckable(true);
        a->setChecked(config == selected);
        // A configuration that may not be used is still listed, but greyed out.
        a->setEnabled(MayUseConfig(config));
        QObject::connect(a, &QAction::triggered, this, [choose, i] { choose(i); });
    }
    if (!HideFactoryDefault) {
        QAction* a = Menu->addAction(QStringLiteral("Factory Default"));
        a->setData(-1);
        a->setCheckable(true);
        // ListConfigs leaving selected at null means that no configuration is chosen, which is the
        // factory default.
        a->setChecked(!selected);
        a->setEnabled(IsAdministrator());
        QObject::connect(a, &QAction::triggered, this, [choose] { choose(-1); });
    }
}

// Collects calculators first, then equations, either from EquationsRoot or, when a ListEquations
// handler is set, from that handler instead. Whatever the source, a click ends in
// ApplyEquationEntry with the entry's code.
void TKCEditor::FillEquationsMenu()
{
    EquationsMenu->clear();
    TKCItem* first = GetFirstItem();
    if (first && CalculatorsRoot)
        BuildItemMenu(
            EquationsMenu, CalculatorsRoot,
            [this](QAction* Item) { ApplyEquationEntry(Item->data().toInt()); }, first, nullptr,
            false);
    // The equations that apply to the first item follow the calculators.
    if (first && EquationsRoot && !ListEquations)
        BuildItemMenu(
            EquationsMenu, EquationsRoot,
            [this](QAction* Item) { ApplyEquationEntry(Item->data().toInt()); }, first,
            &TKCEquation::ClassInfo, false);
    if (first && ListEquations) {
        std::vector<std::pair<int32_t, std::string>> entries;
        ListEquations(this, entries);
        for (const auto& [code, caption] : entries) {
            QAction* a = EquationsMenu->addAction(ToQString(caption));
            a->setData(code);
            // The entries vector is gone when this method returns, so the action keeps its own
            // copy of the code.
            QObject::connect(a, &QAction::triggered, this,
                             [this, c = code] { ApplyEquationEntry(c); });
        }
    }
    // With nothing to offer, the whole submenu is hidden rather than greyed out. That includes the
    // case of no item, where none of the sources is asked.
    EquationsMenu->menuAction()->setVisible(!EquationsMenu->actions().isEmpty());
}

// Only the code arrives here, not its source, so the order of the searches decides. A code found
// among the calculators wins; otherwise a RunEquation handler takes it, and only without a handler
// is EquationsRoot searched.
void TKCEditor::ApplyEquationEntry(int32_t Code)
{
    if (CalculatorsRoot) {
        if (TKCItem* calculator = CalculatorsRoot->FindByCode(Code, true)) {
            std::string error;
            TKCEquationParser::Instance()->ApplyCalculatorLines(calculator, Items, error);
            if (!error.empty())
                QMessageBox::critical(this, QStringLiteral("Error"), ToQString(error),
                                      QMessageBox::Ok);
            // A calculator ends the search even when it reported an error, so the same code is not
            // tried again as an equation.
            return;
        }
    }
    if (RunEquation)
        return RunEquation(this, Code);
    TKCItem* found = EquationsRoot ? EquationsRoot->FindByCode(Code, true) : nullptr;
    // The class test must precede the static_cast below, since FindByCode may find an item of
    // another class.
    if (!found || !found->IsInstanceOf(&TKCEquation::ClassInfo))
        return;
    // Each edited item with a number property of the target tag takes its own result, unless
    // its evaluation failed (the equation has shown why).
    auto* equation = static_cast<TKCEquation*>(found);
    for (TKCItem* item : Items)
        equation->ApplyTo(item);
}

// Gathers the lines first and passes them on in one call, so all copies fall within a single
// BeginUpdate and EndUpdate of the owner.
void TKCEditor::ApplyDefaultValues()
{
    std::vector<TKCEDisplayLine*> lines;
    for (int32_t row = 1; row <= DisplayInfo->GetLineCount(); ++row) {
        TKCEDisplayLine* line = DisplayInfo->GetLine(row);
        // Only a line with both flags is left out: one that takes no typing but has a button can
        // still be changed, so it gets its default.
        if (!(line->NoTyping && line->NoButton))
            lines.push_back(line);
    }
    CopyFactoryDefault(lines);
}

void TKCEditor::CopyRowsToClipboard()
{
    // With no rows the clipboard keeps what it held.
    if (DisplayInfo->GetLineCount() == 0)
        return;
    // ValueText is only as recent as the last refresh, so stale values are renewed before they are
    // read.
    if (!ValuesFresh)
        RefreshValues();
    std::string text;
    for (int32_t row = 1; row <= DisplayInfo->GetLineCount(); ++row) {
        const TKCEDisplayLine* line = DisplayInfo->GetLine(row);
        text += CutToBytes(line->DisplayName + "\t", 46) + line->ValueText + "\r\n";
    }
    QGuiApplication::clipboard()->setText(ToQString(text));
}

void TKCEditor::SetCompanionMemo(QTextEdit* Memo)
{
    if (Memo == CompanionMemo)
        return;
    // Cuts the old memo's signals to this editor, so that typing there can no longer set
    // MemoModified for the new one.
    if (CompanionMemo)
        QObject::disconnect(CompanionMemo, nullptr, this, nullptr);
    CompanionMemo = Memo;
    if (Memo) {
        // MemoLoading tells the editor's own filling of the memo from the user's typing; only the
        // latter counts as a change to commit.
        QObject::connect(Memo, &QTextEdit::textChanged, this, [this] {
            if (!MemoLoading)
                MemoModified = true;
        });
        Memo->installEventFilter(this);
    }
    LoadCompanionMemo();
}

// Shows the text property MemoPropIndex of the first item. When there is no item, no such index or
// another type, the memo is emptied, disabled and given the unbound colour.
void TKCEditor::LoadCompanionMemo()
{
    if (!CompanionMemo)
        return;
    // clear and setPlainText can emit textChanged, so the flag must be up before them and come
    // down last.
    MemoLoading = true;
    TKCItem* first = GetFirstItem();
    TKCPropSubType sub = 0;
    // The range tests stand first, so GetPropType is asked only about an index that the item has.
    const bool bound = MemoPropIndex >= 0 && first && MemoPropIndex < first->PropCount() &&
                       (first->GetPropType(MemoPropIndex, sub) & ptTypeMask) == ptText;
    const TColor colour = ColorToRGB(bound ? MemoBoundColor : MemoUnboundColor);
    QPalette palette = CompanionMemo->palette();
    palette.setColor(QPalette::Base, QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
    CompanionMemo->setPalette(palette);
    if (bound) {
        const TStringList* lines = first->GetStrings(MemoPropIndex);
        QStringList text;
        for (int i = 0; lines && i < lines->Count(); ++i)
            text << ToQString((*lines)[i]);
        // Lines are joined with a line feed, the character at which CommitCompanionMemo splits
        // them again.
        CompanionMemo->setPlainText(text.join(QLatin1Char('\n')));
    } else
        CompanionMemo->clear();
    CompanionMemo->setEnabled(bound);
    MemoModified = false;
    MemoLoading = false;
}

// Writes the memo back only after the user has typed in it, so moving between items does not
// rewrite unchanged texts.
void TKCEditor::CommitCompanionMemo()
{
    // Index 0 is the unique code, never a text, so a bound memo always has an index above it.
    if (CompanionMemo && MemoModified && MemoPropIndex > 0) {
        TStringList lines;
        // The split keeps empty parts: a memo of "a", a blank line and "b" gives three lines, and
        // an emptied memo gives one empty line.
        const QStringList text = CompanionMemo->toPlainText().split(QLatin1Char('\n'));
        for (const QString& line : text)
            lines.Add(FromQString(line));
        CommitValue(MemoPropIndex, "", 0, &lines, nullptr, false);
    }
    // Cleared on every path, so a change is offered for commit once.
    MemoModified = false;
}
