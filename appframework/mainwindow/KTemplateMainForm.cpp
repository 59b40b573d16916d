/*
 * Gives a main window an application name and version, an exit command and one custom tool bar
 * holding that command. The overrides of the two set-up steps call the base class first and then
 * add their part. RegisterStandardActions has to run before FinishUserInterface, because AddButton
 * adds nothing for a command that is not yet registered.
 */
#include "appframework/mainwindow/KTemplateMainForm.h"

#include "appframework/control/KActionControler.h"
#include "appframework/control/KAppControl.h"
#include "appframework/mainwindow/KCToolbars.h"
#include "itemframework/items/KCItem.h"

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

namespace {

// The application control of the template application: the framework's own, with the name and
// version the window was made with.
class TKTemplateAppControl : public TKAppControl {
public:
    // AccessInstanceOf is given the type but no name or version, so these pass through statics.
    // They are shared by all instances and hold the values of the factory call made last.
    static inline std::string NextName, NextVersion;
    void GetAppInfo(TKAppInfo& Info) override
    {
        TKAppControl::GetAppInfo(Info);
        Info.Name = NextName;
        Info.Version = NextVersion;
    }
};

} // namespace

TKAppControlFactory TKTemplateMainForm::GetAppControlClass()
{
    // The factory captures the window and reads its name and version when called, so it must not
    // be called after the window is destroyed.
    return [this] {
        TKTemplateAppControl::NextName = FAppName;
        TKTemplateAppControl::NextVersion = FVersion;
        return std::unique_ptr<TKAppControlHooks>(
            TKAppControl::AccessInstanceOf<TKTemplateAppControl>(1));
    };
}

void TKTemplateMainForm::RegisterStandardActions()
{
    TKAppMainForm::RegisterStandardActions();
    TKActionControler* ac = AppControl()->GetActionControler();
    // The hint's first half becomes the tool tip in BuildToolBar. The callback also captures the
    // window, so the action must not fire after the window is gone.
    TAction* exitAction =
        ac->AddNewAction(QKeySequence(), "APPEXIT", "", "", "Exit|Closes the program", -1, 0, true,
                         "Exit", {}, [this](QObject*) { close(); });
    exitAction->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
}

void TKTemplateMainForm::FinishUserInterface()
{
    TKAppMainForm::FinishUserInterface();
    // Without a tool bar no definition tree is created.
    if (!ToolBar())
        return;
    FToolbars = NewItem<TKCTContainers>(nullptr, 0, "Custom Toolbars");
    // Must come before AddButton, which finds the controller through this root and adds no button
    // without one.
    FToolbars->SetActionControler(AppControl()->GetActionControler());
    TKCTContainer* bar = FToolbars->AddToolbar();
    bar->SetName("Toolbar");
    // Images are on by default, so this puts the text under the icon.
    bar->SetShowCaptions(true);
    bar->AddButton("APPEXIT");
    // Comes last, because the bar is built from the definition as it stands at this moment.
    bar->BuildToolBar(ToolBar());
}
