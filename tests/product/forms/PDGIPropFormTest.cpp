/*
 * Exercises a geo-image property dialog through its getters and setters and through simulated
 * mouse clicks on its settings panel. The fixture supplies one named image and an 800 by 600 map
 * view, and Initialize must build the controls before a test touches a slider or button. Values go
 * from the image to the controls with LoadGeoImagePropForm, are changed by clicks and slides, and
 * return with StoreGeoImagePropForm. Message boxes, file pickers and the modal form itself are
 * answered by hooks or scripted replies prepared beforehand.
 */
#include "product/forms/PDGIPropForm.h"

#include "appframework/settingspanel/KCSPDisplayItems.h"
#include "appframework/settingspanel/KCSPItemKinds.h"
#include "appframework/settingspanel/KCSPSliderList.h"
#include "appframework/settingspanel/KCSettingsPanel.h"
#include "appframework/paint/KPanelHost.h"
#include "itemframework/items/KCItem.h"
#include "mapengine/images/KGeoImage.h"
#include "mapengine/view/KMOMapper.h"
#include "platform/core/ModalResult.h"
#include "tests/mapengine/ScriptedFileDialogs.h"
#include "tests/product/PropFormFixture.h"
#include "tests/support/DialogTestUtils.h"

#include <QMessageBox>
#include <QPushButton>
#include <memory>
#include <string>

namespace {

class PDGIPropFormTest : public ::testing::Test {
protected:
    PDGIPropFormTest()
    {
        Images = NewItem<TKGeoImages>(nullptr, -1, "Geo-referenced Images");
        Image = static_cast<TKGeoImage*>(Images->AddChild(TKGeoImage::ClassInfo.ClassCode()));
        Image->SetName("NIOPSheet1.CMI");
        Image->SetSourceFile("/data/GeoImages/NIOPSheet1.CMI");
        View = new TKMOMapper(&Parent);
        Parent.resize(800, 600);
        View->SetBounds(0, 0, 800, 600);
        View->ConnectAppControl(Host);
        // 800 pixels across 400000 map units give a scale of 800 / 400000 = 0.002, the figure the
        // test of the current-level buttons depends on.
        View->SetViewRect({0, 300000, 400000, 0}, false, false);
    }
    TKCSettingsPanel* Panel() { return Form.SettingsPanel; }
    // The button that follows Item in the settings.
    TKCSPDIBtn* ButtonAfter(TKCSPDisplayItem* Item)
    {
        return dynamic_cast<TKCSPDIBtn*>(Item->GetOwner()->GetItem(Item->GetIndex() + 1));
    }

    // Members are destroyed from the bottom up: Form goes first, while the image and view it was
    // given still exist, and Host outlives Parent and the view created under it.
    TKPanelHost Host;
    QWidget Parent;
    TKMOMapper* View;
    std::unique_ptr<TKGeoImages> Images;
    TKGeoImage* Image;
    TPDGIPropForm Form;
};

TEST_F(PDGIPropFormTest, GettersAnswerTheirDefaultsBeforeTheSettingsAreBuilt)
{
    TGIPropForm& f = Form;
    EXPECT_FALSE(f.GetShow());
    EXPECT_FALSE(f.GetShowAuto());
    EXPECT_EQ(f.GetSourceFile(), "");
    EXPECT_TRUE(f.GetOptimise());
    EXPECT_TRUE(f.GetGrayscale());
    EXPECT_EQ(f.GetShowScale(), 0.0);
    EXPECT_EQ(f.GetEndShowScale(), 1.0);
    EXPECT_EQ(f.GetOptions(), 0);
    EXPECT_EQ(f.GetGeoImage(), nullptr);
    EXPECT_EQ(Form.windowTitle(), "PDGIPropForm");

    // Initialize turns all four flags round: the two show flags go from false to true, the
    // optimise and grayscale flags from true to false. A getter that still answered its unbuilt
    // default would therefore be noticed.
    Form.Initialize(nullptr, View, false);
    EXPECT_TRUE(f.GetShow());
    EXPECT_TRUE(f.GetShowAuto());
    EXPECT_FALSE(f.GetOptimise());
    EXPECT_FALSE(f.GetGrayscale());
}

TEST_F(PDGIPropFormTest, LoadAndStoreCarryTheImageThroughTheControls)
{
    Form.Initialize(nullptr, View, false);
    Image->SetShow(true);
    Image->SetShowAuto(false);
    Image->SetGrayScale(true);
    Image->SetOptimizeForSpeed(false);
    Image->SetShowScale(0.001);
    Image->SetEndShowScale(0.01);
    Image->SetImageOptions(6);
    LoadGeoImagePropForm(&Form, Image);
    EXPECT_EQ(Form.windowTitle(), "NIOPSheet1.CMI");
    EXPECT_EQ(Form.GetGeoImage(), Image);
    EXPECT_EQ(Form.GetOptions(), 6);
    // Positions follow 100 + 20 * log10(scale): 0.001 gives 100 - 60 = 40 and 0.01 gives 100 - 40
    // = 60. In reverse, sliding to 20 below stores 10^-4 = 0.0001.
    EXPECT_EQ(Form.ShowSlider->GetPosition(), 40);
    EXPECT_EQ(Form.HideSlider->GetPosition(), 60);
    EXPECT_EQ(Form.GetSourceFile(), "/data/GeoImages/NIOPSheet1.CMI");

    ShowForm(Form);
    // Each click reverses what was loaded, so true, false, false, true for show, auto, optimise
    // and grayscale must be stored as false, true, true, false.
    ClickTick(Panel(), Form.ShowBtn);
    ClickTick(Panel(), Form.ShowAutoBtn);
    ClickTick(Panel(), Form.OptimizeBtn);
    ClickTick(Panel(), Form.GrayscaleBtn);
    SlideTo(Panel(), Form.ShowSlider, 20);
    SlideTo(Panel(), Form.HideSlider, 100);
    StoreGeoImagePropForm(&Form, Image);
    EXPECT_FALSE(Image->GetShow());
    EXPECT_TRUE(Image->GetShowAuto());
    EXPECT_TRUE(Image->GetOptimizeForSpeed());
    EXPECT_FALSE(Image->GetGrayScale());
    EXPECT_NEAR(Image->GetShowScale(), 0.0001, 1e-16);
    EXPECT_EQ(Image->GetEndShowScale(), 1.0); // no scale means never hide here
    EXPECT_EQ(Image->GetSourceFile(), "/data/GeoImages/NIOPSheet1.CMI");
    EXPECT_EQ(Image->GetImageOptions(), 6);
}

TEST_F(PDGIPropFormTest, HideSliderFollowsScalesItCanShow)
{
    Form.Initialize(nullptr, View, false);
    // The order of the cases matters, because a scale the slider cannot show leaves it where the
    // case before put it: 5.0 keeps 0, and 1000.0 keeps the 80 set by 0.1. The getter still
    // returns the exact scale, not one worked back from the position.
    struct Case {
        double Scale;
        int32_t Position;
    } cases[] = {{1.0, 100}, {0.01, 60}, {0.00001, 0}, {0.0000001, 0}, {5.0, 0}, {0.1, 80},
                 {1000.0, 80}};
    for (const Case& c : cases) {
        Form.SetEndShowScale(c.Scale);
        EXPECT_EQ(Form.HideSlider->GetPosition(), c.Position) << c.Scale;
        EXPECT_EQ(Form.GetEndShowScale(), c.Scale);
    }
}

TEST_F(PDGIPropFormTest, FromCurrentLevelTakesTheMapScale)
{
    ASSERT_NEAR(View->GetScale(), 0.002, 1e-9);
    Form.Initialize(nullptr, nullptr, false);
    ShowForm(Form);
    ClickItem(Panel(), ButtonAfter(Form.HideSlider));
    EXPECT_EQ(Form.GetEndShowScale(), 1.0); // no map view: nothing

    Form.SetMapView(View);
    // A distinct show scale makes it visible if the hide button writes to the wrong slider.
    Form.SetShowScale(0.00001);
    TKCSPDIBtn* hide = ButtonAfter(Form.HideSlider);
    ASSERT_TRUE(hide);
    EXPECT_EQ(hide->GetItemText(), "Hide From Current Level");
    ClickItem(Panel(), hide);
    // The scale taken lies just under the map's 0.002, and 100 + 20 * log10(0.0019999) is about
    // 46.02, hence position 46.
    EXPECT_NEAR(Form.GetEndShowScale(), 0.0019999, 1e-12);
    EXPECT_EQ(Form.HideSlider->GetPosition(), 46);
    EXPECT_EQ(Form.GetShowScale(), 0.00001);
    ClickItem(Panel(), ButtonAfter(Form.ShowSlider));
    EXPECT_NEAR(Form.GetShowScale(), 0.0019999, 1e-12);
}

TEST_F(PDGIPropFormTest, CopyToLocalDriveOnlyAdvisesForAnImage)
{
    Form.Initialize(nullptr, View, false);
    ShowForm(Form);
    int boxes = 0;
    std::string title, text;
    // The hook is armed once, before the first click. With no image loaded that click opens no
    // box, so the hook is still pending and closes the box that the second click brings up.
    const auto answer = [&] {
        WhenShown<QMessageBox>([&](QMessageBox* Box) {
            ++boxes;
            title = Box->windowTitle().toStdString();
            text = Box->text().toStdString();
            EXPECT_EQ(Box->icon(), QMessageBox::Information);
            Box->accept();
        });
    };
    answer();
    ClickItem(Panel(), Form.CopyToLocalBtn);
    QTest::qWait(100);
    EXPECT_EQ(boxes, 0);

    LoadGeoImagePropForm(&Form, Image);
    ClickItem(Panel(), Form.CopyToLocalBtn);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(title, "Copying Data to Local Drive");
    EXPECT_EQ(text.rfind("Please use the Preferences (F10) dialog Optimize page", 0), 0u);
}

TEST_F(PDGIPropFormTest, SourceFileButtonOnlyWhenOffered)
{
    Form.Initialize(nullptr, View, false);
    Form.SetSourceFile("/data/a.cmi");
    ShowForm(Form);
    EXPECT_FALSE(Shown(Panel(), Form.SourceFileBtn));
    EXPECT_TRUE(Shown(Panel(), Form.CopyToLocalBtn));

    TPDGIPropForm offering;
    offering.Initialize(nullptr, View, true);
    offering.SetSourceFile("/data/a.cmi");
    ShowForm(offering);
    // With no answers queued the scripted picker behaves as cancelled, and the path must survive
    // that. It also records what it was asked.
    TScriptedFileDialogs dialogs;
    ClickItem(offering.SettingsPanel, offering.SourceFileBtn);
    EXPECT_EQ(offering.GetSourceFile(), "/data/a.cmi"); // cancelled
    ASSERT_EQ(dialogs.Asked.size(), 1u);
    EXPECT_EQ(dialogs.Asked[0].Title, "Select Compiled Image File");
    EXPECT_EQ(dialogs.Asked[0].DefaultExt, "cmi");
    EXPECT_EQ(dialogs.Asked[0].Filter, "Compiled Image Files|*.cmi");
    EXPECT_EQ(dialogs.Asked[0].FileName, "/data/a.cmi");
    EXPECT_TRUE(dialogs.Asked[0].Options & ofFileMustExist);
    EXPECT_TRUE(dialogs.Asked[0].Options & ofPathMustExist);
    dialogs.Answers = {"/data/b.cmi"};
    ClickItem(offering.SettingsPanel, offering.SourceFileBtn);
    EXPECT_EQ(offering.GetSourceFile(), "/data/b.cmi");
    EXPECT_EQ(offering.SourceFileBtn->GetItemText(), "/data/b.cmi");
}

TEST_F(PDGIPropFormTest, ButtonsCloseWithTheirResults)
{
    Form.Initialize(nullptr, View, false);
    // The hook has to be in place before exec, which does not return until a button closes the
    // form.
    WhenShown<QDialog>([](QDialog* D) {
        QTest::mouseClick(static_cast<TPDGIPropForm*>(D)->OKBtn, Qt::LeftButton);
    });
    EXPECT_EQ(Form.exec(), mrOk);
    EXPECT_EQ(Form.height(), Panel()->GetContentHeight() + 32 + 4);
    WhenShown<QDialog>([](QDialog* D) {
        QTest::mouseClick(static_cast<TPDGIPropForm*>(D)->CancelBtn, Qt::LeftButton);
    });
    EXPECT_EQ(Form.exec(), mrCancel);
}

} // namespace
