// The 3D window's terrain updates, movement, controls and snapshots. Rendering needs OpenGL,
// which Qt's offscreen platform lacks: those tests (KC3DDisplay*) run under Xvfb through
// tests/support/UnderOpenbox.sh and skip elsewhere.

#include "tests/terrain3d/TerrainViewFixture.h"

#include "platform/graphics/BmpCodec.h"
#include "platform/core/KeyCodes.h"
#include "platform/glscene/GLSceneViewer.h"
#include "tests/mapengine/ScriptedFileDialogs.h"
#include "tests/support/MessageCatcher.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

class KC3DOpenGLFmTest : public TerrainViewTest {
protected:
    void Ready()
    {
        BuildMap();
        Show();
        Paint();
        Form3D->UpdateTerrain(View, &Builder, true);
    }
    QVector3D Focus() const { return Form3D->FreeFlyDummyCube->Position; }
    void Key(QEvent::Type Type, int QtKey)
    {
        // Keys arrive at the focus widget, as typed.
        QWidget* focus = QApplication::focusWidget();
        QKeyEvent e(Type, QtKey, Qt::NoModifier);
        QApplication::sendEvent(focus && focus->window() == Form3D.get() ? focus : Form3D.get(),
                                &e);
    }
};

TEST_F(KC3DOpenGLFmTest, TheSquareOfAWideViewGivesTerrainAndTexture)
{
    Ready();
    EXPECT_EQ(Form3D->windowTitle(), "PADREL 3D");
    EXPECT_EQ(Builder.GetMapRect(), Square);
    EXPECT_EQ(Builder.GridWidth(), 1000);
    EXPECT_EQ(Builder.GetMin(), 0);
    EXPECT_EQ(Builder.GetMax(), 40);
    // The texture is the same square of the picture: pixels 100..700 across, all 600 down.
    const QImage& square = Form3D->GetSquareBitmap();
    ASSERT_EQ(square.size(), QSize(600, 600));
    EXPECT_EQ(square, Picture().copy(100, 0, 600, 600));
    EXPECT_EQ(Form3D->GetTextureBitmap().size(), QSize(512, 512));
    EXPECT_EQ(ToTColor(square.pixelColor(300, 300)), clGreen); // the island's middle
    // True scale at the standard slider: a metre up is as long as a metre across.
    const double perMetreAcross = 200.0 / ((875 - 125) / 10.0);
    EXPECT_NEAR(Form3D->GetHeightFactor() * Form3D->HeightField->Scale.z(), perMetreAcross, 1e-9);
    // Centred, 20 above the ground there.
    const float ground = Form3D->GetTerrainHeight(0, 0) * Form3D->HeightField->Scale.z();
    EXPECT_GT(ground, 0);
    EXPECT_FLOAT_EQ(Focus().x(), 0);
    EXPECT_FLOAT_EQ(Focus().z(), 0);
    EXPECT_FLOAT_EQ(Focus().y(), ground + 20);
}

TEST_F(KC3DOpenGLFmTest, HeightsRunFromTheSouthRowToTheNorthRow)
{
    Ready();
    const double hf = Form3D->GetHeightFactor();
    // The hill's top is at map (500, 375): sampling (0, 0). The sea around it is the lowest.
    EXPECT_NEAR(Form3D->GetTerrainHeight(0, 0), 40 * hf, 1e-4);
    EXPECT_NEAR(Form3D->GetTerrainHeight(-1, -1), 0, 1e-6);
    // Sampling y = 0.5 is 187.5 map units north of the top: between the 10 m and 20 m
    // contours; y = -0.5 the same distance south, on a symmetric hill.
    const float north = Form3D->GetTerrainHeight(0, 0.5f),
                south = Form3D->GetTerrainHeight(0, -0.5f);
    EXPECT_GT(north, 10 * hf);
    EXPECT_LT(north, 30 * hf);
    EXPECT_NEAR(north, south, 5 * hf);
    // Sampling y = +1 reads the grid's north row, y = -1 its south row.
    Builder.SetCellHeight(501, 1, 90);
    EXPECT_NEAR(Form3D->GetTerrainHeight(0, 1), 90 * hf, 1e-4);
    EXPECT_NEAR(Form3D->GetTerrainHeight(0, -1), 0, 1e-6);
    Builder.SetCellHeight(501, 1000, 70);
    EXPECT_NEAR(Form3D->GetTerrainHeight(0, -1), 70 * hf, 1e-4);
    EXPECT_NEAR(Form3D->GetTerrainHeight(0, 1), 90 * hf, 1e-4);
}

TEST_F(KC3DOpenGLFmTest, RedrawingWithoutMovingDoesNotRebuild)
{
    Ready();
    EXPECT_EQ(Form3D->GetTerrainBuilds(), 1);
    const uint64_t mesh = Form3D->HeightField->StructureVersion();
    Paint();
    Form3D->UpdateTerrain(View, &Builder, false);
    EXPECT_EQ(Form3D->GetTerrainBuilds(), 1);
    EXPECT_EQ(Form3D->HeightField->StructureVersion(), mesh);
    // Moved: rebuilt, and the focus point keeps its X and Z and its height above the ground.
    Form3D->FreeFlyDummyCube->Position = {30, 0, -20};
    Form3D->FreeFlyDummyCube->Position.setY(Form3D->GetTerrainHeight(0.3f, 0.2f) * 100 + 15);
    View->SetViewRect({100, 600, 900, 0}, false, true);
    ASSERT_EQ(View->GetViewRect(), (TKMapRect{100, 600, 900, 0}));
    Paint();
    Form3D->UpdateTerrain(View, &Builder, false);
    EXPECT_EQ(Form3D->GetTerrainBuilds(), 2);
    EXPECT_EQ(Builder.GetMapRect(), (TKMapRect{200, 600, 800, 0}));
    EXPECT_FLOAT_EQ(Focus().x(), 30);
    EXPECT_FLOAT_EQ(Focus().z(), -20);
    EXPECT_NEAR(Focus().y(), Form3D->GetTerrainHeight(0.3f, 0.2f) * 100 + 15, 1e-3);
    // Nothing to update with.
    Form3D->UpdateTerrain(nullptr, &Builder, true);
    EXPECT_EQ(Form3D->GetTerrainBuilds(), 2);
}

TEST_F(KC3DOpenGLFmTest, KeysActOnlyWhileTheLeftButtonIsHeld)
{
    Ready();
    Key(QEvent::KeyPress, Qt::Key_PageUp);
    ASSERT_TRUE(Form3D->KeyHeld(VK_PRIOR));
    const float y0 = Focus().y();
    Form3D->GLCadencer1Progress(1.0);
    EXPECT_FLOAT_EQ(Focus().y(), y0);
    Form3D->GLSceneViewerMouseDown(mbLeft, ssLeft, 200, 200);
    Form3D->GLCadencer1Progress(1.0);
    EXPECT_FLOAT_EQ(Focus().y(), y0 + 40 * 0.05f);
    Key(QEvent::KeyRelease, Qt::Key_PageUp);
    Key(QEvent::KeyPress, Qt::Key_PageDown);
    Key(QEvent::KeyPress, Qt::Key_Shift);
    Form3D->GLCadencer1Progress(0.5);
    EXPECT_FLOAT_EQ(Focus().y(), y0 + 2.0f - 40 * 0.5f * 0.2f);
    Form3D->GLSceneViewerMouseUp(mbLeft, 0, 200, 200);
    Form3D->GLCadencer1Progress(1.0);
    EXPECT_FLOAT_EQ(Focus().y(), y0 + 2.0f - 4.0f);
    // W toggles the front faces between filled and lines.
    QKeyEvent w(QEvent::KeyPress, Qt::Key_W, Qt::NoModifier, QStringLiteral("w"));
    QApplication::sendEvent(Form3D.get(), &w);
    EXPECT_EQ(Form3D->GLMaterialLibrary1.LibMaterialByName("details")->FrontMode, pmLines);
    QApplication::sendEvent(Form3D.get(), &w);
    EXPECT_EQ(Form3D->GLMaterialLibrary1.LibMaterialByName("details")->FrontMode, pmFill);
}

TEST_F(KC3DOpenGLFmTest, DraggingMovesTheFocusPointAndIsClamped)
{
    Ready();
    Form3D->RBDrag->click();
    EXPECT_FALSE(Form3D->GetFlyMode());
    EXPECT_TRUE(Form3D->LDragInstructions->isVisibleTo(Form3D.get()));
    const QVector3D c = Form3D->FreeFlyCamera->Position; // (100, 75, 100)
    const QVector3D f0 = Focus();
    // Up by 512 pixels: towards the view by the horizontal part of the camera's offset.
    Form3D->GLSceneViewerMouseDown(mbLeft, ssLeft, 100, 600);
    Form3D->GLSceneViewerMouseMove(ssLeft, 100, 88);
    EXPECT_FLOAT_EQ(Focus().x(), f0.x() - c.x());
    EXPECT_FLOAT_EQ(Focus().z(), f0.z() - c.z());
    EXPECT_FALSE(Form3D->PCControl->isEnabled());
    // Further: held 30 % beyond the terrain's edge.
    Form3D->GLSceneViewerMouseMove(ssLeft, 100, -424);
    EXPECT_FLOAT_EQ(Focus().x(), -130);
    EXPECT_FLOAT_EQ(Focus().z(), -130);
    Form3D->GLSceneViewerMouseUp(mbLeft, 0, 100, -424);
    EXPECT_TRUE(Form3D->PCControl->isEnabled());

    // The right button orbits the camera at its distance.
    Form3D->GLSceneViewerMouseDown(mbRight, ssRight, 100, 100);
    Form3D->GLSceneViewerMouseMove(ssRight, 130, 90);
    const QVector3D c2 = Form3D->FreeFlyCamera->Position;
    EXPECT_NEAR(c2.length(), c.length(), 1e-3);
    EXPECT_NE(c2, c);

    // Flying: the pointer only, the frame clock moves.
    Form3D->RBFly->click();
    Form3D->SBNWClick(0);
    const QVector3D f1 = Focus();
    Form3D->GLSceneViewerMouseDown(mbLeft, ssLeft, 200, 200);
    Form3D->GLSceneViewerMouseMove(ssLeft, 200, 100);
    EXPECT_EQ(Focus(), f1);
    Form3D->GLCadencer1Progress(0.02);
    EXPECT_LT((Focus() - f1).length(), c2.length());
    EXPECT_GT((Focus() - f1).length(), 0);
}

TEST_F(KC3DOpenGLFmTest, ControlsOfTheAppearancePage)
{
    Ready();
    struct Case {
        int Position;
        const char* Label;
        float ZScale;
    };
    for (const Case& c :
         {Case{0, "1 : 0.00", 0}, Case{20, "1 : 1.00", 100}, Case{100, "1 : 5.00", 500}}) {
        Form3D->TBHeightScale->setValue(c.Position);
        EXPECT_EQ(Form3D->LHeightScale->text(), c.Label);
        EXPECT_FLOAT_EQ(Form3D->HeightField->Scale.z(), c.ZScale);
    }
    // At 0 every height lies on the field's plane: flat terrain.
    Form3D->TBHeightScale->setValue(0);
    const QMatrix4x4 m = Form3D->HeightField->OrientedMatrix();
    EXPECT_FLOAT_EQ(m.map(QVector3D(0.3f, 0.4f, Form3D->GetTerrainHeight(0, 0))).y(), 0);
    EXPECT_FLOAT_EQ(m.map(QVector3D(1, 1, 0)).x(), 100);
    EXPECT_FLOAT_EQ(m.map(QVector3D(1, 1, 0)).z(), -100); // sampling y runs north

    Form3D->TrackBar3->setValue(60);
    EXPECT_FLOAT_EQ(Form3D->HeightField->XSamplingScale.Step, 60.0f / 1024);
    EXPECT_FLOAT_EQ(Form3D->HeightField->YSamplingScale.Step, 60.0f / 1024);

    Form3D->CBWireframe->click();
    EXPECT_EQ(Form3D->GLMaterialLibrary1.LibMaterialByName("details")->BackMode, pmLines);
    EXPECT_FALSE(Form3D->SkyDome->Visible);
    Form3D->CBWireframe->click();
    EXPECT_EQ(Form3D->GLMaterialLibrary1.LibMaterialByName("details")->FrontMode, pmFill);
    EXPECT_TRUE(Form3D->SkyDome->Visible);

    // The sun circle dragged into each corner of its panel.
    const struct {
        int X, Y;
        float SunX, SunZ;
    } suns[] = {{0, 0, -1000, -1000}, {39, 39, 1000, 1000}, {39, 0, 1000, -1000}, {19, 19, 0, 0}};
    for (const auto& s : suns) {
        Form3D->SunShapeMouseDown();
        Form3D->SunShapeMouseMove(s.X, s.Y);
        Form3D->SunShapeMouseUp();
        EXPECT_FLOAT_EQ(Form3D->GLLightSource1->Position.x(), s.SunX);
        EXPECT_FLOAT_EQ(Form3D->GLLightSource1->Position.z(), s.SunZ);
        EXPECT_FLOAT_EQ(Form3D->GLLightSource1->Position.y(), 500);
    }
    // The same with the mouse on the circle: pressed, dragged past the north-west corner.
    auto mouse = [&](QEvent::Type Type, QPoint At, Qt::MouseButtons Buttons) {
        QMouseEvent e(Type, QPointF(At), Form3D->SunShape->mapToGlobal(QPointF(At)),
                      Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(Form3D->SunShape, &e);
    };
    mouse(QEvent::MouseButtonPress, {7, 7}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {-30, -30}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {-30, -30}, Qt::NoButton);
    EXPECT_EQ(Form3D->SunShape->pos(), QPoint(0, 0));
    EXPECT_FLOAT_EQ(Form3D->GLLightSource1->Position.x(), -1000);
    EXPECT_FLOAT_EQ(Form3D->GLLightSource1->Position.z(), -1000);
    Form3D->SunShapeMouseMove(19, 19);
    EXPECT_FLOAT_EQ(Form3D->GLLightSource1->Position.x(), -1000);

    Form3D->IHideControlsClick();
    EXPECT_TRUE(Form3D->PControls->isHidden());
    EXPECT_FALSE(Form3D->IShowControls->isHidden());
    Form3D->IShowControlsClick();
    EXPECT_FALSE(Form3D->PControls->isHidden());
    EXPECT_TRUE(Form3D->IShowControls->isHidden());
}

TEST_F(KC3DOpenGLFmTest, CornersWheelAndCameras)
{
    Ready();
    const float top =
        float((Builder.GetMax() - Builder.GetMin()) * Form3D->GetHeightFactor() * 100 + 20);
    const struct {
        int Tag;
        float X, Z;
        QVector3D Offset;
    } corners[] = {{1, -100, -100, {-1, 1, -1}},
                   {2, 100, -100, {1, 1, -1}},
                   {3, 100, 100, {1, 1, 1}},
                   {4, -100, 100, {-1, 1, -1}}};
    for (const auto& c : corners) {
        Form3D->SBNWClick(c.Tag);
        EXPECT_FLOAT_EQ(Focus().x(), c.X) << c.Tag;
        EXPECT_FLOAT_EQ(Focus().z(), c.Z) << c.Tag;
        EXPECT_FLOAT_EQ(Focus().y(), top) << c.Tag;
        EXPECT_EQ(Form3D->FreeFlyCamera->Position, Focus() + c.Offset) << c.Tag;
        EXPECT_EQ(Form3D->FreeFlyCamera->TargetObject, Form3D->FreeFlyDummyCube);
    }
    Form3D->SBNWClick(0);
    EXPECT_FLOAT_EQ(Focus().x(), 0);
    EXPECT_FLOAT_EQ(Focus().z(), 0);

    const float y = Focus().y();
    Form3D->FormMouseWheel(0, 120);
    EXPECT_FLOAT_EQ(Focus().y(), y + 1.2f);
    Form3D->FormMouseWheel(ssShift, -120);
    EXPECT_FLOAT_EQ(Focus().y(), y + 1.2f - 6);

    ASSERT_EQ(Form3D->CBCameras->count(), 1);
    EXPECT_EQ(Form3D->CBCameras->itemText(0), "Default Camera");
    EXPECT_EQ(Form3D->GLSceneViewer->GetCamera(), Form3D->FreeFlyCamera);
}

TEST_F(KC3DOpenGLFmTest, FlatGroundWhenNoContourIsRasterised)
{
    BuildMap();
    TDTMBuilder empty; // no height sources
    Form3D->UpdateTerrain(View, &empty, true);
    EXPECT_EQ(empty.GetMin(), DTMEmpty);
    EXPECT_EQ(empty.GetMax(), 0);
    EXPECT_FLOAT_EQ(Form3D->GetTerrainHeight(0.2f, -0.7f), 0);
    EXPECT_FLOAT_EQ(Focus().y(), 20);
    // The focus point's height range stays sound: a drag keeps its height.
    Form3D->RBDrag->click();
    Form3D->GLSceneViewerMouseDown(mbLeft, ssLeft, 10, 10);
    Form3D->GLSceneViewerMouseMove(ssLeft, 10, 20);
    EXPECT_FLOAT_EQ(Focus().y(), 20);
    EXPECT_NE(Focus().x(), 0);
}

// Under Xvfb: real frames through Mesa.
class KC3DDisplay : public KC3DOpenGLFmTest {
protected:
    void SetUp() override
    {
        KC3DOpenGLFmTest::SetUp();
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            GTEST_SKIP() << "needs a display with OpenGL (run under Xvfb)";
    }
    void ShowTerrain()
    {
        Ready();
        Form3D->show();
        // Software rendering on a busy machine is slow to show its first frame.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form3D.get(), 20000));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return Form3D->GLSceneViewer->FrameCount() > 0; }, 20000))
            << (Form3D->GLSceneViewer->HasContext() ? "no frame drawn" : "no OpenGL context");
    }
};

TEST_F(KC3DDisplay, TheTerrainIsDrawnUnderTheSky)
{
    ShowTerrain();
    EXPECT_TRUE(Form3D->GLCadencer1.GetEnabled());
    // From beyond the south edge, level with the hill's flank and facing north: the hill
    // against the sky.
    Form3D->FreeFlyDummyCube->Position = {0, 60, 130};
    Form3D->FreeFlyCamera->Position = {0, 0, 100};
    const QImage shot = Form3D->GLSceneViewer->RenderToImage();
    ASSERT_FALSE(shot.isNull());
    const QSize size = Form3D->GLSceneViewer->size() * Form3D->GLSceneViewer->devicePixelRatioF();
    EXPECT_EQ(shot.size(), size);
    auto isSky = [](QColor c) { return c.blue() > c.red() + 20 || c.lightness() > 235; };
    int sky = 0, ground = 0, green = 0;
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4) {
            const QColor c = shot.pixelColor(x, y);
            (y < shot.height() / 6 ? sky : ground) += y < shot.height() / 6 ? isSky(c) : !isSky(c);
            green += c.green() > c.red() + 30 && c.green() > c.blue() + 30;
        }
    EXPECT_GT(sky, 0);
    EXPECT_GT(ground, 0);
    EXPECT_GT(green, 0) << "the island's texture";
    // Wireframe shows the white background through the mesh and no sky.
    Form3D->CBWireframe->click();
    const QImage wire = Form3D->GLSceneViewer->RenderToImage();
    EXPECT_NE(wire, shot);
    if (const char* hold = std::getenv("PADREL_3D_HOLD_MS")) {
        Form3D->CBWireframe->click();
        QTest::qWait(std::atoi(hold));
    }
}

TEST_F(KC3DDisplay, SnapshotsGoToTheClipboardAndToABitmapFile)
{
    ShowTerrain();
    ASSERT_TRUE(Form3D->SBSaveToClipboardClick());
    const QImage clip = QApplication::clipboard()->image();
    EXPECT_EQ(clip.size(), Form3D->GLSceneViewer->RenderToImage().size());

    TScriptedFileDialogs dialogs;
    EXPECT_FALSE(Form3D->SBSaveToFileClick()); // cancelled: nothing written
    ASSERT_EQ(dialogs.Asked.size(), 1u);
    EXPECT_EQ(dialogs.Asked[0].Title, "Save 3D screenshot");
    EXPECT_EQ(dialogs.Asked[0].Filter, "Bitmaps (*.bmp)|*.bmp|Any (*.*)|*.*");
    EXPECT_TRUE(dialogs.Asked[0].Options & ofOverwritePrompt);
    const std::string file = Dir.File("shot.bmp");
    dialogs.Answers = {file};
    ASSERT_TRUE(Form3D->SBSaveToFileClick());
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    TBmpPixels px;
    ASSERT_EQ(DecodeBmp(bytes.data(), bytes.size(), px), "");
    EXPECT_EQ(px.Width, clip.width());
    EXPECT_EQ(px.Height, clip.height());
    // A folder that is not there: an error, no file.
    MessageCatcher messages;
    dialogs.Answers = {Dir.File("missing/shot.bmp")};
    EXPECT_FALSE(Form3D->SBSaveToFileClick());
    EXPECT_EQ(messages.Count(), 1u);
}

// Mouse and keys as the user gives them, on the window under the window manager.
TEST_F(KC3DDisplay, MouseWheelAndKeysOnTheView)
{
    ShowTerrain();
    TGLSceneViewer* viewer = Form3D->GLSceneViewer;
    // The wheel over the view raises the focus point.
    const float y = Focus().y();
    const QPoint mid(viewer->width() / 2, viewer->height() / 2);
    QWheelEvent wheel(QPointF(mid), viewer->mapToGlobal(QPointF(mid)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewer, &wheel);
    EXPECT_FLOAT_EQ(Focus().y(), y + 1.2f);

    // Escape closes the window, but only while the left button is held over the view.
    QTest::keyPress(QApplication::focusWidget() ? QApplication::focusWidget() : Form3D.get(),
                    Qt::Key_Escape);
    Form3D->GLCadencer1Progress(0.02);
    EXPECT_TRUE(Form3D->isVisible());
    QTest::mousePress(viewer, Qt::LeftButton, {}, mid);
    EXPECT_TRUE(Form3D->GetLeftDown());
    Form3D->GLCadencer1Progress(0.02);
    EXPECT_FALSE(Form3D->isVisible());
    EXPECT_FALSE(Form3D->GLCadencer1.GetEnabled());
}

} // namespace
