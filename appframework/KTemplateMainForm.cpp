/*
 * A starting main form that supplies a basic application control, an exit command and one custom
 * tool bar. The command must be registered before the user interface is finished, since the tool
 * bar button refers to it by name.
 */
#include "appframework/KTemplateMainForm.h"

#include "appframework/KActionControler.h"
#include "appframework/KCToolbars.h"
#include "itemframework/KCItem.h"

#include <QApplication>
#include <QStyle>
#include <QToolBar>

TKTemplateMainForm::TKTemplateMainForm(const std::string& AppName, const std::string& Version,
                                       QWidget* Owner)
    : TKAppMainForm(Owner), FAppName(AppName), FVersion(Version)
{
    resize(800, 600);
}

TKTemplateMainForm::~TKTemplateMainForm() = default;

TKAppControlFactory TKTemplateMainForm::GetAppControlClass()
{
    // The factory captures this and reads the name and version only when called, so it must not be
    // used after the form is gone.
    return [this] { return std::make_unique<TKBasicAppControl>(FAppName, FVersion); };
}

void TKTemplateMainForm::RegisterStandardActions()
{
    TKAppMainForm::RegisterStandardActions();
    TKActionControler* ac = AppControl()->GetActionControler();
    // The image index is -1 because the icon is set from the widget style below.
    TAction* exitAction =
        ac->AddNewAction(QKeySequence(), "APPEXIT", "", "", "Exit|Closes the program", -1, 0, true,
                         "Exit", {}, [this](QObject*) { close(); });
    exitAction->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
}

void TKTemplateMainForm::FinishUserInterface()
{
    TKAppMainForm::FinishUserInterface();
    // Without a tool bar FToolbars is not created here.
    if (!ToolBar())
        return;
    FToolbars = NewItem<TKCTContainers>(nullptr, 0, "Custom Toolbars");
    FToolbars->SetActionControler(AppControl()->GetActionControler());
    TKCTContainer* bar = FToolbars->AddToolbar();
    bar->SetShowCaptions(true);
    // Must match the name registered in RegisterStandardActions.
    bar->AddButton("APPEXIT");
    bar->BuildToolBar(ToolBar());
}
