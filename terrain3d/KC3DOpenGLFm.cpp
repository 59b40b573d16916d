/*
 * Shows the map view as a 3D landscape in its own window and moves a camera through it.
 * UpdateTerrain cuts a centred square from the mapper's view, has the builder rasterise its
 * heights and drapes the map picture over it; the height field samples that grid through
 * GetTerrainHeight. Movement acts on a focus cube that carries the default camera: mouse handlers
 * drag it or record positions, and cadencer ticks fly it while the left button is down. Keys
 * arrive through an application-wide event filter that keeps the set of held ones. The scene must
 * exist before the viewer and outlive it.
 */
#include "terrain3d/KC3DOpenGLFm.h"

#include "appframework/dialogs/KFileDialogs.h"
#include "appframework/paint/KHiddenCanvas.h"
#include "itemframework/records/SafeFile.h"
#include "mapengine/view/KMOMapper.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/BmpCodec.h"
#include "platform/core/KeyCodes.h"
#include "platform/widgets/MessageDialogs.h"
#include "platform/widgets/QtInput.h"
#include "platform/core/QtText.h"
#include "platform/glscene/GLSceneViewer.h"
#include "terrain3d/KDTMBuilder.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int32_t GridSide = 1000;
constexpr int32_t TextureSide = 512;
// The sun disc can travel 39 - 15 = 24 pixels each way in its panel, so offset 12 is the middle;
// SunShapeMouseMove counts on that 12.
constexpr int32_t SunPanelSide = 39;
constexpr int32_t SunSide = 15;

// The hourglass for the length of a scope, restored on every path.
class THourglass {
public:
    THourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~THourglass() { QApplication::restoreOverrideCursor(); }
};

// Raises a flag for a scope and lowers it on early returns and exceptions too. It ends at false,
// not at the former value, so scopes on the same flag must not be nested.
class TFlag {
public:
    explicit TFlag(bool& F) : FFlag(F) { FFlag = true; }
    ~TFlag() { FFlag = false; }

private:
    bool& FFlag;
};

// The small images that hide and show the control panel: a triangle pointing down or up.
QPixmap ArrowPixmap(bool Down)
{
    QPixmap p(11, 7);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(Qt::black);
    g.setPen(Qt::NoPen);
    const QPointF down[3] = {{0, 0}, {11, 0}, {5.5, 7}};
    const QPointF up[3] = {{0, 7}, {11, 7}, {5.5, 0}};
    g.drawPolygon(Down ? down : up, 3);
    return p;
}

} // namespace

// The order matters: the viewer made by BuildControls is given the scene, and ResetCameras needs
// the viewer, the camera and the camera list. The event filter goes on the application because
// keys are delivered to whichever child has the focus, not to this window.
TKC3DOpenGLForm::TKC3DOpenGLForm(QWidget* MainForm)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), FMainForm(MainForm)
{
    setWindowTitle(QStringLiteral("PADREL 3D"));
    resize(518, 436);
    setAttribute(Qt::WA_DeleteOnClose, false);
    BuildScene();
    BuildControls();
    qApp->installEventFilter(this);
    // FormCreate.
    SquareBitmap = QImage();
    TextureBitmap = QImage();
    Height = 0;
    FirstUpdate = true;
    FlyMode = true;
    ResetCameras();
    GLCadencer1.OnProgress = [this](double Delta, double) { GLCadencer1Progress(Delta); };
}

// FDestroying keeps CBCamerasChange from acting during the teardown. The cadencer stops before the
// viewer goes, since a tick ends in a call on it. The viewer is deleted by hand because QWidget
// would delete its children only after this class's members, the scene among them, are gone.
TKC3DOpenGLForm::~TKC3DOpenGLForm()
{
    // FormDestroy.
    FDestroying = true;
    qApp->removeEventFilter(this);
    GLCadencer1.SetEnabled(false);
    ResetCameras();
    // The viewer draws this form's scene: it goes while the scene still stands.
    delete GLSceneViewer;
    GLSceneViewer = nullptr;
    UserObjects->DeleteChildren();
}

void TKC3DOpenGLForm::BuildScene()
{
    GLScene.MaterialLibrary = &GLMaterialLibrary1;
    TGLBaseSceneObject& root = GLScene.Objects();

    SkyDome = root.AddNew<TGLSkyDome>();
    const TGLColor green1{0.184f, 0.310f, 0.184f}, green2{0.259f, 0.435f, 0.259f};
    const TGLColor white{1, 1, 1}, blue{0.137f, 0.137f, 0.557f};
    SkyDome->Bands = {{-90, -8, green1, green2, 12, 1},
                      {-8, -6, green2, white, 12, 1},
                      {-6, 28, white, white, 9, 1},
                      {23, 90, white, blue, 9, 4}};
    SkyDome->Stars = false;

    // The focus point of free flight. The camera is its child and also targets it, so moving the
    // cube carries the camera along, and the camera's Position is its offset from the focus.
    FreeFlyDummyCube = root.AddNew<TGLDummyCube>();
    FreeFlyDummyCube->Position = {100, 100, 100};
    FreeFlyDummyCube->Scale = {0.1f, 0.1f, 0.1f};
    FreeFlyDummyCube->CubeSize = 0.05f;
    FreeFlyCamera = FreeFlyDummyCube->AddNew<TGLCamera>();
    FreeFlyCamera->Position = {100, 75, 100};
    FreeFlyCamera->TargetObject = FreeFlyDummyCube;
    FreeFlyCamera->DepthOfView = 500;
    FreeFlyCamera->FocalLength = 100;

    UserObjects = root.AddNew<TGLDummyCube>();

    HeightField = root.AddNew<TGLHeightField>();
    // Samples run from -1 to 1 and are scaled by 100, so the terrain covers 200 by 200 world units
    // whatever the size of the map square.
    HeightField->Scale = {100, 100, 100};
    HeightField->XSamplingScale = {-1, 1, 0.02f};
    HeightField->YSamplingScale = {-1, 1, 0.02f};
    HeightField->MaterialName = "details";

    GLLightSource1 = root.AddNew<TGLLightSource>();
    GLLightSource1->Position = {416.666f, 500, 416.666f};
    GLLightSource1->Ambient = {1, 1, 1};
    GLLightSource2 = root.AddNew<TGLLightSource>();
    GLLightSource2->Position = {0, 0, -100};
    GLLightSource2->Ambient = {0.4f, 0.4f, 0.4f};
    GLLightSource2->Diffuse = {0.4f, 0.4f, 0.4f};

    TGLLibMaterial* ground = GLMaterialLibrary1.Add("ground");
    ground->Texture2Name = "details";
    TGLLibMaterial* details = GLMaterialLibrary1.Add("details");
    details->TextureModulate = true;
    // Offset and scale of 0.5 take the field's -1 to 1 to texture coordinates 0 to 1, so the
    // picture covers the terrain once.
    details->MappingOffset = {0.5f, 0.5f, 0.5f};
    details->MappingScale = {0.5f, 0.5f, 0.5f};
}

void TKC3DOpenGLForm::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    GLSceneViewer = new TGLSceneViewer(this);
    GLSceneViewer->Scene = &GLScene;
    GLSceneViewer->BackgroundColor = {1, 1, 1};
    GLSceneViewer->FaceCulling = false;
    GLSceneViewer->OnMouseDown = [this](TMouseButton B, TShiftState S, int32_t X, int32_t Y) {
        GLSceneViewerMouseDown(B, S, X, Y);
    };
    GLSceneViewer->OnMouseMove = [this](TShiftState S, int32_t X, int32_t Y) {
        GLSceneViewerMouseMove(S, X, Y);
    };
    GLSceneViewer->OnMouseUp = [this](TMouseButton B, TShiftState S, int32_t X, int32_t Y) {
        GLSceneViewerMouseUp(B, S, X, Y);
    };
    GLSceneViewer->OnMouseWheel = [this](TShiftState S, int32_t Delta) {
        FormMouseWheel(S, Delta);
    };
    layout->addWidget(GLSceneViewer, 1);

    // Takes the keyboard focus from the viewer so that keys reach the window.
    FHiddenEdit = new QLineEdit(this);
    // Zero size hides the edit while Qt still counts it as visible, which it must be to hold the
    // focus.
    FHiddenEdit->setFixedSize(0, 0);
    FHiddenEdit->setFrame(false);

    IShowControls = new QLabel(this);
    IShowControls->setPixmap(ArrowPixmap(false));
    IShowControls->setToolTip(QStringLiteral("Show controls"));
    IShowControls->setVisible(false);
    IShowControls->installEventFilter(this);
    layout->addWidget(IShowControls, 0, Qt::AlignRight);

    PControls = new QWidget(this);
    auto* pl = new QVBoxLayout(PControls);
    pl->setContentsMargins(2, 0, 2, 2);
    pl->setSpacing(0);
    IHideControls = new QLabel(PControls);
    IHideControls->setPixmap(ArrowPixmap(true));
    IHideControls->setToolTip(QStringLiteral("Hide controls"));
    IHideControls->installEventFilter(this);
    pl->addWidget(IHideControls, 0, Qt::AlignRight);
    PCControl = new QTabWidget(PControls);
    PCControl->addTab(BuildMovementPage(), QStringLiteral("Movement"));
    PCControl->addTab(BuildAppearancePage(), QStringLiteral("Appearance"));

    auto* save = new QWidget;
    auto* sl = new QHBoxLayout(save);
    auto* toClipboard = new QPushButton(QStringLiteral("Copy to clipboard"), save);
    auto* toFile = new QPushButton(QStringLiteral("Save to file"), save);
    connect(toClipboard, &QPushButton::clicked, this, [this] { SBSaveToClipboardClick(); });
    connect(toFile, &QPushButton::clicked, this, [this] { SBSaveToFileClick(); });
    sl->addWidget(toClipboard);
    sl->addWidget(toFile);
    sl->addStretch();
    PCControl->addTab(save, QStringLiteral("Save"));

    auto* cameras = new QWidget;
    auto* cl = new QHBoxLayout(cameras);
    cl->addWidget(new QLabel(QStringLiteral("Active Camera"), cameras));
    CBCameras = new QComboBox(cameras);
    CBCameras->setMinimumWidth(160);
    connect(CBCameras, &QComboBox::currentIndexChanged, this, [this] { CBCamerasChange(); });
    cl->addWidget(CBCameras);
    cl->addStretch();
    PCControl->addTab(cameras, QStringLiteral("Cameras"));
    pl->addWidget(PCControl);
    layout->addWidget(PControls);
}

QWidget* TKC3DOpenGLForm::BuildMovementPage()
{
    auto* page = new QWidget;
    auto* l = new QHBoxLayout(page);
    auto* modes = new QVBoxLayout;
    RBFly = new QRadioButton(QStringLiteral("Fly"), page);
    RBDrag = new QRadioButton(QStringLiteral("Drag"), page);
    RBFly->setChecked(true);
    connect(RBFly, &QRadioButton::clicked, this, [this] { RBFlyClick(); });
    connect(RBDrag, &QRadioButton::clicked, this, [this] { RBFlyClick(); });
    modes->addWidget(RBFly);
    modes->addWidget(RBDrag);
    modes->addStretch();
    l->addLayout(modes);
    LFlyInstructions = new QLabel(
        QStringLiteral("Left click & drag to fly around. Drag forwards/backwards for speed; "
                       "left/right to turn. Right click & drag for camera angle. Page Up/Down "
                       "or Mouse wheel for height."),
        page);
    LDragInstructions = new QLabel(
        QStringLiteral("Left click & drag to drag the camera in the direction that you drag the "
                       "mouse. Right click & drag for camera angle. Page Up/Down or Mouse wheel "
                       "for height."),
        page);
    for (QLabel* t : {LFlyInstructions, LDragInstructions}) {
        t->setWordWrap(true);
        l->addWidget(t, 1);
    }
    LDragInstructions->setVisible(false);
    auto* corners = new QGroupBox(QStringLiteral("Jump to Corner "), page);
    auto* g = new QGridLayout(corners);
    // Tags run clockwise from the north-west corner and are the cases of SBNWClick.
    const struct {
        const char* Caption;
        int32_t Tag, Row, Column;
    } buttons[] = {{"NW", 1, 0, 0}, {"NE", 2, 0, 1}, {"SE", 3, 1, 1}, {"SW", 4, 1, 0}};
    for (const auto& b : buttons) {
        auto* t = new QToolButton(corners);
        t->setText(QString::fromLatin1(b.Caption));
        t->setProperty("Tag", b.Tag);
        // Copied for the lambda, which runs long after the local button table is gone.
        const int32_t tag = b.Tag;
        connect(t, &QToolButton::clicked, this, [this, tag] { SBNWClick(tag); });
        g->addWidget(t, b.Row, b.Column);
    }
    l->addWidget(corners);
    return page;
}

QWidget* TKC3DOpenGLForm::BuildAppearancePage()
{
    auto* page = new QWidget;
    auto* l = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    CBWireframe = new QCheckBox(QStringLiteral("Wireframe"), page);
    connect(CBWireframe, &QCheckBox::clicked, this, [this] { CBWireframeClick(); });
    left->addWidget(CBWireframe);
    auto* quality = new QHBoxLayout;
    quality->addWidget(new QLabel(QStringLiteral("High (slow)"), page));
    TrackBar3 = new QSlider(Qt::Horizontal, page);
    TrackBar3->setRange(10, 60);
    // Set before the signal is connected, so the field keeps the step of 0.02 from BuildScene
    // until the slider is moved.
    TrackBar3->setValue(20);
    connect(TrackBar3, &QSlider::valueChanged, this, [this] { TrackBar3Change(); });
    quality->addWidget(TrackBar3);
    quality->addWidget(new QLabel(QStringLiteral("Low (fast)"), page));
    left->addLayout(quality);
    auto* refresh = new QPushButton(QStringLiteral("Refresh"), page);
    connect(refresh, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    left->addWidget(refresh, 0, Qt::AlignLeft);
    l->addLayout(left);

    auto* heights = new QVBoxLayout;
    heights->addWidget(new QLabel(QStringLiteral("Height Scale"), page));
    TBHeightScale = new QSlider(Qt::Horizontal, page);
    TBHeightScale->setRange(0, 100);
    // Position 20 stands for a Z scale of 20 * 5 = 100, the scale BuildScene gave the field.
    TBHeightScale->setValue(20);
    connect(TBHeightScale, &QSlider::valueChanged, this, [this] { TBHeightScaleChange(); });
    heights->addWidget(TBHeightScale);
    LHeightScale = new QLabel(QStringLiteral("1 : 1"), page);
    heights->addWidget(LHeightScale);
    l->addLayout(heights);

    auto* sun = new QVBoxLayout;
    sun->addWidget(new QLabel(QStringLiteral("Sun Position"), page));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("NW"), page), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("NE"), page), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("SW"), page), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("SE"), page), 2, 2);
    SunPanel = new QWidget(page);
    SunPanel->setFixedSize(SunPanelSide, SunPanelSide);
    SunPanel->setAutoFillBackground(true);
    QPalette teal = SunPanel->palette();
    teal.setColor(QPalette::Window, QColor(0, 128, 128));
    SunPanel->setPalette(teal);
    SunShape = new QLabel(SunPanel);
    QPixmap disc(SunSide, SunSide);
    disc.fill(Qt::transparent);
    {
        // The painter's scope ends before the pixmap is handed to the label, as a pixmap should
        // not be copied while it is being painted.
        QPainter g(&disc);
        g.setRenderHint(QPainter::Antialiasing);
        g.setBrush(Qt::yellow);
        g.setPen(Qt::black);
        g.drawEllipse(QRectF(0.5, 0.5, SunSide - 1, SunSide - 1));
    }
    static_cast<QLabel*>(SunShape)->setPixmap(disc);
    // Matches the light set in BuildScene: offset 17 gives (17 - 12) / 12 * 1000 = 416.67 for both
    // X and Z.
    SunShape->setGeometry(17, 17, SunSide, SunSide);
    SunShape->installEventFilter(this);
    grid->addWidget(SunPanel, 1, 1);
    sun->addLayout(grid);
    l->addLayout(sun);
    return page;
}

// Terrain.

void TKC3DOpenGLForm::UpdateTerrain(TKMOMapper* NewMapper, TDTMBuilder* NewBuilder, bool Centre)
{
    // The steps depend on their order. The height over the old ground is taken before the builder
    // is touched, the grid is filled and measured next, and only then does the field resample and
    // the focus move. While Updating is set, cadencer ticks do nothing.
    THourglass hourglass;
    TFlag updating(Updating);
    Mapper = NewMapper;
    Builder = NewBuilder;
    if (!Mapper || !Builder)
        return;
    TKMapRect r = Mapper->GetViewRect();
    const int64_t w = int64_t(r.Right) - r.Left, h = int64_t(r.Top) - r.Bottom;
    // Cuts the longer side to a centred square: a view 3000 wide and 2000 high moves Left by 500
    // and sets Right to Left + 2000. The sides are taken in 64 bits because the difference of two
    // map coordinates can exceed 32.
    if (w < h) {
        r.Bottom = MapUnit(r.Bottom + (h - w) / 2);
        r.Top = MapUnit(r.Bottom + w);
    } else {
        r.Left = MapUnit(r.Left + (w - h) / 2);
        r.Right = MapUnit(r.Left + h);
    }
    // The same square again needs no new grid; texture and focus are left alone too.
    if (r == Builder->GetMapRect())
        return;
    ++FTerrainBuilds;
    UpdateTexture();

    const TGLSamplingScale& xs = HeightField->XSamplingScale;
    const TGLSamplingScale& ys = HeightField->YSamplingScale;
    const QVector3D fieldPos = HeightField->Position;
    const QVector3D fieldScale = HeightField->Scale;
    // The target in world X and Z, and the ground there from the grid of the old terrain.
    float tx = 0, tz = 0;
    // Centre puts the focus over the middle of the field; otherwise it keeps its place in the
    // world, which lies over another spot of the map once the square has changed.
    if (Centre) {
        tx = fieldPos.x() + (xs.Min + xs.Max) / 2 * fieldScale.x();
        tz = fieldPos.z() - (ys.Min + ys.Max) / 2 * fieldScale.y();
    } else {
        tx = FreeFlyDummyCube->Position.x();
        tz = FreeFlyDummyCube->Position.z();
    }
    // Undoes the field's placement: with a scale of 100 around the origin, world X 50 is sample
    // 0.5, and world Z 50 is sample y -0.5, because y runs against Z. The grid is read at call
    // time, so the lambda gives the old ground before the rebuild and the new ground after it.
    auto groundAt = [&](float X, float Z) {
        const float sx = fieldScale.x() != 0 ? (X - fieldPos.x()) / fieldScale.x() : 0;
        const float sy = fieldScale.y() != 0 ? -(Z - fieldPos.z()) / fieldScale.y() : 0;
        return GetTerrainHeight(sx, sy) * fieldScale.z();
    };
    // The focus keeps its height over the ground: 30 above the old ground stays 30 above the new.
    // The first terrain has no earlier ground to measure from and starts at 20.
    const float offset = FirstUpdate ? 20.0f : FreeFlyDummyCube->Position.y() - groundAt(tx, tz);

    Builder->SetMapRect(r);
    Builder->SetGridSize(GridSide, GridSide);
    // Wipes the former square's heights; cells left at DTMEmpty are read as flat ground by
    // GetTerrainHeight.
    Builder->FillGrid(DTMEmpty);
    const double width = double(r.Right) - r.Left;
    // Turns cell heights into field units: a square 20000 map units wide under 200 world units
    // gives 200 / 20000 / 10 = 0.001, so a cell 500 above the lowest samples as 0.5 before the
    // field's Z scale.
    HeightFactor = width > 0 ? (std::fabs(xs.Min) + xs.Max) * fieldScale.x() / width / 10 : 0;
    Builder->Rasterise(true);
    Builder->CompleteGrid();
    Builder->ComputeMinMax();

    HeightField->OnGetHeight = [this](float x, float y) { return GetTerrainHeight(x, y); };
    HeightField->StructureChanged();
    FreeFlyDummyCube->Position = {tx, groundAt(tx, tz) + offset, tz};
    // The same world coordinates now stand for another piece of map, so objects placed for the old
    // one go.
    UserObjects->DeleteChildren();
    FirstUpdate = false;
    GLSceneViewer->update();
}

// Takes the same centred square from the screen picture that UpdateTerrain takes from the map
// rectangle, so picture and heights line up. A screen of 800 by 600 gives a 600 square starting
// 100 pixels in. With no mapper, no picture or an empty screen the former texture stays.
void TKC3DOpenGLForm::UpdateTexture()
{
    if (!Mapper)
        return;
    const TRect screen = Mapper->GetScreenRect();
    const int32_t a = std::min(screen.Width(), screen.Height());
    QImage picture;
    if (TKHiddenCanvas* hidden = Mapper->GetHiddenCanvas())
        picture = hidden->GetBitmap().Image();
    if (picture.isNull() && Mapper->GetBufferCanvas() && Mapper->GetBufferCanvas()->Image())
        picture = *Mapper->GetBufferCanvas()->Image();
    if (a <= 0 || picture.isNull())
        return;
    const QRect square(screen.Left + (screen.Width() - a) / 2,
                       screen.Top + (screen.Height() - a) / 2, a, a);
    SquareBitmap = picture.copy(square);
    TextureBitmap = SquareBitmap.scaled(TextureSide, TextureSide, Qt::IgnoreAspectRatio,
                                        Qt::SmoothTransformation);
    GLMaterialLibrary1.SetTexture("details", TextureBitmap);
    GLSceneViewer->update();
}

// Reads the one cell nearest to a sample position, without interpolating. The result is the height
// over the lowest cell times HeightFactor; the field's Z scale is not in it, so groundAt in
// UpdateTerrain multiplies by it.
float TKC3DOpenGLForm::GetTerrainHeight(float x, float y) const
{
    if (!Builder || Builder->GridWidth() <= 0 || Builder->GridHeight() <= 0)
        return 0;
    const TGLSamplingScale& xs = HeightField->XSamplingScale;
    const TGLSamplingScale& ys = HeightField->YSamplingScale;
    const int32_t W = Builder->GridWidth(), H = Builder->GridHeight();
    // Adding the absolute minimum measures from the field's edge, which holds as long as Min is
    // not positive.
    const double xr = std::fabs(xs.Min) + xs.Max, yr = std::fabs(ys.Min) + ys.Max;
    if (!(xr > 0) || !(yr > 0))
        return 0;
    // With 1000 cells, x = 1 gives 2 / 2 * 999 = 999 and x = -1 gives 0. Rows run the other way: y
    // = -1 gives g = 0 and row 999, the last one.
    int32_t column = int32_t(std::nearbyint((std::fabs(xs.Min) + x) / xr * (W - 1)));
    const int32_t g = int32_t(std::nearbyint((std::fabs(ys.Min) + y) / yr * (H - 1)));
    int32_t row = (H - 1) - g;
    // Positions beyond the field, which the focus may reach, take the height of the nearest edge
    // cell.
    column = std::clamp(column, 0, W - 1);
    row = std::clamp(row, 0, H - 1);
    const uint16_t cell = Builder->GetCellHeight(column + 1, row + 1);
    // Flat ground where nothing was rasterised.
    if (cell == DTMEmpty || Builder->GetMin() > Builder->GetMax())
        return 0;
    return float((double(cell) - Builder->GetMin()) * HeightFactor);
}

// Movement.

bool TKC3DOpenGLForm::IsDefaultCamera() const
{
    return GLSceneViewer->GetCamera() == FreeFlyCamera;
}

void TKC3DOpenGLForm::MoveFocus(const QVector3D& Delta)
{
    FreeFlyDummyCube->Position += Delta;
}

// Lets the focus leave the field by 30 percent at most: with the field at the origin and extents
// of 100 that is -130 to 130. The extents come from Min alone, so the field is taken as
// symmetrical.
void TKC3DOpenGLForm::ClampFocus()
{
    const QVector3D p = HeightField->Position, s = HeightField->Scale;
    const float ex = std::fabs(s.x() * HeightField->XSamplingScale.Min);
    const float ez = std::fabs(s.y() * HeightField->YSamplingScale.Min);
    // With nothing rasterised the terrain is flat: no span below its top.
    const double span = Builder && Builder->GetMax() >= Builder->GetMin()
                            ? Builder->GetMax() - Builder->GetMin()
                            : 0;
    QVector3D& f = FreeFlyDummyCube->Position;
    f.setX(std::clamp(f.x(), (p.x() - ex) * 1.3f, (p.x() + ex) * 1.3f));
    f.setZ(std::clamp(f.z(), (p.z() - ez) * 1.3f, (p.z() + ez) * 1.3f));
    f.setY(std::clamp(f.y(), -50.0f, float(span * HeightFactor + 300)));
}

// Anchor and pointer start equal, so flight begins at zero speed and grows with the distance
// dragged. Focusing the hidden edit takes the keyboard away from whichever control had it.
void TKC3DOpenGLForm::GLSceneViewerMouseDown(TMouseButton Button, TShiftState Shift, int32_t X,
                                             int32_t Y)
{
    AnchorX = PointerX = X;
    AnchorY = PointerY = Y;
    FHiddenEdit->setFocus();
    LeftDown = Button == mbLeft;
    ShiftState = Shift;
}

void TKC3DOpenGLForm::GLSceneViewerMouseUp(TMouseButton, TShiftState Shift, int32_t, int32_t)
{
    // Ends the flight for the cadencer; the control panel, disabled during a left drag, comes back
    // below.
    LeftDown = false;
    ShiftState = Shift;
    PCControl->setEnabled(true);
}

// With the default camera, a left drag in fly mode only records the pointer and leaves the motion
// to the cadencer; in drag mode, or with Ctrl held, the focus follows the mouse at once. A right
// drag swings the camera.
void TKC3DOpenGLForm::GLSceneViewerMouseMove(TShiftState Shift, int32_t X, int32_t Y)
{
    try {
        if (!(Shift & ssLeft))
            FHiddenEdit->setFocus();
        PCControl->setEnabled(!(Shift & ssLeft));
        ShiftState = Shift;
        // The camera's offset from the focus gives the directions on the ground: its negative
        // points forward, and (-z, x) points left. An offset of (0, 0, 1) makes (-1, 0, 0) the
        // left.
        const QVector3D c = FreeFlyCamera->Position;
        if ((Shift & ssLeft) && IsDefaultCamera()) {
            if (FlyMode && LeftDown && !(Shift & ssCtrl)) {
                PointerX = X;
                PointerY = Y;
                return;
            }
            const float dx = float(std::abs(AnchorX - X)) / 512,
                        dy = float(std::abs(AnchorY - Y)) / 512;
            if (Y < AnchorY)
                MoveFocus(-QVector3D(c.x(), 0, c.z()) * dy);
            else if (Y > AnchorY)
                MoveFocus(QVector3D(c.x(), 0, c.z()) * dy);
            if (X < AnchorX)
                MoveFocus(QVector3D(-c.z(), 0, c.x()) * dx);
            else if (X > AnchorX)
                MoveFocus(QVector3D(c.z(), 0, -c.x()) * dx);
            // The anchor follows the pointer, so the next event counts only the new movement.
            AnchorX = X;
            AnchorY = Y;
            ClampFocus();
        } else if (Shift & ssRight) {
            TGLCamera* cam = GLSceneViewer->GetCamera();
            if (!cam)
                return;
            // A camera with a target circles it; one without turns in place.
            if (cam == FreeFlyCamera || cam->TargetObject)
                cam->MoveAroundTarget(float(AnchorY - Y), float(AnchorX - X));
            else {
                cam->Pitch(float(AnchorY - Y));
                cam->Turn(float(X - AnchorX));
            }
            AnchorX = X;
            AnchorY = Y;
        }
        GLSceneViewer->update();
    } catch (...) {
        // A move that fails is simply not applied.
    }
}

// One tick of flight. The drag distance sets the speed: the anchor stays put, so a pointer held
// away from it keeps the view moving. The factor s scales the steps made by held keys, and Shift
// wins over Alt.
void TKC3DOpenGLForm::GLCadencer1Progress(double DeltaTime)
{
    if (Updating || !LeftDown)
        return;
    const bool shift = KeyHeld(VK_SHIFT), alt = KeyHeld(VK_MENU);
    // For a DeltaTime of 0.5, s is 0.025, or 0.1 with Shift; Page Up then climbs 40 * s, which is
    // 1 or 4 units.
    const float s = float(DeltaTime * (shift ? 0.2 : alt ? 0.005 : 0.05));
    if (FlyMode && IsDefaultCamera()) {
        const QVector3D c = FreeFlyCamera->Position;
        // A pointer 256 pixels right of the anchor gives a turn of -0.5, and 256 pixels up a
        // forward step of 1/256 of the camera's horizontal offset.
        const float turn = float(AnchorX - PointerX) / 512;
        const float forward = float(std::abs(AnchorY - PointerY)) / 65536;
        if (PointerX < AnchorX)
            MoveFocus(QVector3D(-c.z(), 0, c.x()) * std::fabs(turn) / 1024);
        else if (PointerX > AnchorX)
            MoveFocus(QVector3D(c.z(), 0, -c.x()) * std::fabs(turn) / 1024);
        FreeFlyCamera->MoveAroundTarget(0, turn);
        if (PointerY < AnchorY)
            MoveFocus(-QVector3D(c.x(), 0, c.z()) * forward);
        else if (PointerY > AnchorY)
            MoveFocus(QVector3D(c.x(), 0, c.z()) * forward);
        if (KeyHeld(VK_LEFT))
            MoveFocus(QVector3D(-c.z(), 0, c.x()) * s / 2);
        if (KeyHeld(VK_RIGHT))
            MoveFocus(QVector3D(c.z(), 0, -c.x()) * s / 2);
        ClampFocus();
    }
    if (IsDefaultCamera()) {
        // Read back from the cube, since the clamp or a new terrain may have changed it.
        Height = FreeFlyDummyCube->Position.y();
        if (KeyHeld(VK_PRIOR))
            Height += 40 * s;
        if (KeyHeld(VK_NEXT))
            Height -= 40 * s;
        // close only hides the window, so held keys and the button are forgotten first, or the
        // next showing would start with them.
        if (KeyHeld(VK_ESCAPE)) {
            FKeysDown.clear();
            LeftDown = false;
            close();
        }
        FreeFlyDummyCube->Position.setY(Height);
    }
    GLSceneViewer->update();
}

void TKC3DOpenGLForm::FormMouseWheel(TShiftState Shift, int32_t WheelDelta)
{
    // A reference to the cube's own position, so the focus moves directly. A delta of 120 lifts it
    // by 1.2, or by 6 with Shift.
    QVector3D& f = FreeFlyDummyCube->Position;
    f.setY(f.y() + float(WheelDelta) / ((Shift & ssShift) ? 20.0f : 100.0f));
    Height = f.y();
    GLSceneViewer->update();
}

// Controls.

void TKC3DOpenGLForm::RBFlyClick()
{
    FlyMode = RBFly->isChecked();
    LDragInstructions->setVisible(!FlyMode);
    LFlyInstructions->setVisible(FlyMode);
}

void TKC3DOpenGLForm::SBNWClick(int32_t Tag)
{
    const TGLSamplingScale& xs = HeightField->XSamplingScale;
    const TGLSamplingScale& ys = HeightField->YSamplingScale;
    const QVector3D p = HeightField->Position, s = HeightField->Scale;
    // Tags 1 to 4 pick a corner of the field, other values keep this middle. North is the low end
    // of world Z, so the northern corners take ys.Min.
    float x = (xs.Min + xs.Max) / 2, y = (ys.Min + ys.Max) / 2;
    switch (Tag) {
    case 1:
        x = xs.Min;
        y = ys.Min;
        break;
    case 2:
        x = xs.Max;
        y = ys.Min;
        break;
    case 3:
        x = xs.Max;
        y = ys.Max;
        break;
    case 4:
        x = xs.Min;
        y = ys.Max;
        break;
    default:
        break;
    }
    if (Tag >= 1 && Tag <= 4) {
        x += p.x();
        y += p.z();
    }
    const double span = Builder && Builder->GetMax() >= Builder->GetMin()
                            ? Builder->GetMax() - Builder->GetMin()
                            : 0;
    QVector3D& f = FreeFlyDummyCube->Position;
    // The focus stands 20 above the scaled height of the highest cell, so it clears the ground at
    // whichever corner.
    f = {x * s.x(), float(span * HeightFactor * s.z() + 20), y * s.y()};
    if (Tag >= 1 && Tag <= 4) {
        static const QVector3D offsets[4] = {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, -1}};
        FreeFlyCamera->TargetObject = nullptr;
        FreeFlyCamera->Position = f + offsets[Tag - 1];
        FreeFlyCamera->TargetObject = FreeFlyDummyCube;
    }
    GLSceneViewer->update();
}

// The slider's 10 to 60 become steps of about 0.01 to 0.06. At 20 the step is 0.0195, roughly 102
// samples across the field's width of 2; halving the step takes about four times the samples.
void TKC3DOpenGLForm::TrackBar3Change()
{
    const float step = float(TrackBar3->value()) / 1024;
    HeightField->XSamplingScale.Step = step;
    HeightField->YSamplingScale.Step = step;
    HeightField->StructureChanged();
    GLSceneViewer->update();
}

// Only the field's Z scale changes, so the grid stays. Position 40 gives a scale of 200 and the
// text "1 : 2.00"; position 0 flattens the terrain.
void TKC3DOpenGLForm::TBHeightScaleChange()
{
    const int32_t pos = TBHeightScale->value();
    HeightField->Scale.setZ(float(pos) * 5);
    char text[32];
    std::snprintf(text, sizeof text, "1 : %1.2f", pos / 20.0);
    LHeightScale->setText(QString::fromUtf8(text));
    HeightField->StructureChanged();
    GLSceneViewer->update();
}

void TKC3DOpenGLForm::CBWireframeClick()
{
    const bool lines = CBWireframe->isChecked();
    TGLLibMaterial* details = GLMaterialLibrary1.Add("details");
    details->FrontMode = details->BackMode = lines ? pmLines : pmFill;
    SkyDome->Visible = !lines;
    GLSceneViewer->update();
}

void TKC3DOpenGLForm::SunShapeMouseDown()
{
    SunDragging = true;
}

// X and Y are in panel coordinates, and half the disc is taken off to centre it under the pointer.
// X = 31 gives 31 - 7 = 24, the far right, and a light X of 1000; offset 12 gives 0. The light's
// height is not touched.
void TKC3DOpenGLForm::SunShapeMouseMove(int32_t X, int32_t Y)
{
    if (!SunDragging)
        return;
    const int32_t left = std::clamp(X - SunSide / 2, 0, SunPanelSide - SunSide);
    const int32_t top = std::clamp(Y - SunSide / 2, 0, SunPanelSide - SunSide);
    SunShape->move(left, top);
    GLLightSource1->Position.setX(float(left - 12) / 12 * 1000);
    GLLightSource1->Position.setZ(float(top - 12) / 12 * 1000);
    GLSceneViewer->update();
}

void TKC3DOpenGLForm::SunShapeMouseUp()
{
    SunDragging = false;
}

void TKC3DOpenGLForm::IHideControlsClick()
{
    PControls->setVisible(false);
    IShowControls->setVisible(true);
}

void TKC3DOpenGLForm::IShowControlsClick()
{
    IShowControls->setVisible(false);
    PControls->setVisible(true);
}

QImage TKC3DOpenGLForm::Snapshot()
{
    return GLSceneViewer->RenderToImage();
}

bool TKC3DOpenGLForm::SBSaveToClipboardClick()
{
    THourglass hourglass;
    const QImage shot = Snapshot();
    if (shot.isNull())
        return false;
    QApplication::clipboard()->setImage(shot);
    return true;
}

bool TKC3DOpenGLForm::SBSaveToFileClick()
{
    TKFileDialogParams params;
    params.Title = "Save 3D screenshot";
    params.Filter = "Bitmaps (*.bmp)|*.bmp|Any (*.*)|*.*";
    params.DefaultExt = "bmp";
    params.Options = DefaultOpenOptions | ofOverwritePrompt;
    std::string name;
    // Asked before the hourglass appears, so the file dialog keeps its normal cursor.
    if (!FileDialogs().SaveFileName(params, name))
        return false;
    THourglass hourglass;
    const QImage shot = Snapshot();
    if (shot.isNull()) {
        ShowError("The 3D view has no picture to save.");
        return false;
    }
    TBmpPixels px;
    px.Width = shot.width();
    px.Height = shot.height();
    px.Pixels.reserve(size_t(px.Width) * size_t(px.Height));
    // Rows are copied one by one through constScanLine because Qt may pad them. The cast reads
    // each pixel as 32 bits, so Snapshot has to deliver a 32-bit image.
    for (int y = 0; y < shot.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        px.Pixels.insert(px.Pixels.end(), line, line + shot.width());
    }
    const std::vector<uint8_t> bytes = EncodeBmp(px, 24);
    const std::string error = SaveBufferToFile(name, bytes.data(), bytes.size());
    if (!error.empty()) {
        ShowError(error);
        return false;
    }
    return true;
}

// The viewer goes back to the default camera first, as it may be looking through one of those
// deleted next. The list is refilled in the same call because its entries carry raw camera
// pointers.
void TKC3DOpenGLForm::ResetCameras()
{
    GLSceneViewer->SetCamera(FreeFlyCamera);
    GLScene.Cameras().DeleteChildren();
    if (!CBCameras)
        return;
    // clear and setCurrentIndex would otherwise run CBCamerasChange.
    const QSignalBlocker quiet(CBCameras);
    CBCameras->clear();
    CBCameras->addItem(QStringLiteral("Default Camera"),
                       QVariant::fromValue(static_cast<void*>(FreeFlyCamera)));
    CBCameras->setCurrentIndex(0);
}

void TKC3DOpenGLForm::CBCamerasChange()
{
    if (FDestroying || CBCameras->currentIndex() < 0)
        return;
    auto* camera = static_cast<TGLCamera*>(CBCameras->currentData().value<void*>());
    if (camera)
        GLSceneViewer->SetCamera(camera);
}

// Form events.

void TKC3DOpenGLForm::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    // Centred over the main window once; later showings keep the place the user left it at.
    if (!FPlaced && FMainForm) {
        FPlaced = true;
        QRect g = geometry();
        g.moveCenter(FMainForm->frameGeometry().center());
        move(g.topLeft());
    }
    // Ticks run only while the window shows; hideEvent stops them.
    GLCadencer1.SetEnabled(true);
}

void TKC3DOpenGLForm::hideEvent(QHideEvent* Event)
{
    GLCadencer1.SetEnabled(false);
    QWidget::hideEvent(Event);
}

void TKC3DOpenGLForm::closeEvent(QCloseEvent* Event)
{
    // The owner keeps the window: closing only hides it.
    LeftDown = false;
    FKeysDown.clear();
    QWidget::closeEvent(Event);
}

void TKC3DOpenGLForm::wheelEvent(QWheelEvent* Event)
{
    FormMouseWheel(ShiftStateFromQt(Event->modifiers()), Event->angleDelta().y());
    Event->accept();
}

// The application-wide filter also sees other windows and objects that are not widgets; the cast
// yields null for the latter.
bool TKC3DOpenGLForm::OwnWindowEvent(QObject* Watched) const
{
    auto* w = qobject_cast<QWidget*>(Watched);
    return w && w->window() == this;
}

bool TKC3DOpenGLForm::eventFilter(QObject* Watched, QEvent* Event)
{
    const QEvent::Type type = Event->type();
    if (Watched == IHideControls && type == QEvent::MouseButtonRelease) {
        IHideControlsClick();
        return true;
    }
    if (Watched == IShowControls && type == QEvent::MouseButtonRelease) {
        IShowControlsClick();
        return true;
    }
    if (Watched == SunShape && (type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
                                type == QEvent::MouseButtonRelease)) {
        auto* m = static_cast<QMouseEvent*>(Event);
        if (type == QEvent::MouseButtonPress && m->button() == Qt::LeftButton) {
            SunShapeMouseDown();
            return true;
        }
        if (type == QEvent::MouseMove) {
            // The event's position is relative to the disc, which moves under the pointer, so it
            // is mapped to the panel, which stands still.
            const QPoint p = SunShape->mapTo(SunPanel, m->position().toPoint());
            SunShapeMouseMove(p.x(), p.y());
            return true;
        }
        if (type == QEvent::MouseButtonRelease) {
            SunShapeMouseUp();
            return true;
        }
    }
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && OwnWindowEvent(Watched)) {
        auto* k = static_cast<QKeyEvent*>(Event);
        // A key event passes the filter once for every widget it travels through: take it
        // where it is first delivered, at the focus widget.
        QWidget* focus = QApplication::focusWidget();
        const bool first = focus && focus->window() == this ? Watched == focus : Watched == this;
        if (!first)
            return false;
        const uint16_t vk = VirtualKeyFromQt(*k);
        if (type == QEvent::KeyPress) {
            // A set takes the repeated presses of a held key without piling them up; keys without
            // a virtual code are not recorded.
            if (vk)
                FKeysDown.insert(vk);
            // FormKeyPress: W toggles the front faces between filled and lines.
            if (!k->isAutoRepeat() &&
                (k->text() == QLatin1String("w") || k->text() == QLatin1String("W"))) {
                TGLLibMaterial* details = GLMaterialLibrary1.Add("details");
                details->FrontMode = details->FrontMode == pmFill ? pmLines : pmFill;
                GLSceneViewer->update();
            }
            // The press is swallowed here, so the focused control does not act on it as well.
            return true;
        }
        // Auto-repeat can send releases while the key is still down; they must not end the hold.
        if (!k->isAutoRepeat() && vk)
            FKeysDown.erase(vk);
        return vk == VK_MENU; // FormKeyUp swallows Alt
    }
    // Once the window is inactive the releases go elsewhere, and the keys would still count as
    // held on return.
    if (type == QEvent::WindowDeactivate && Watched == this)
        FKeysDown.clear();
    return QWidget::eventFilter(Watched, Event);
}
