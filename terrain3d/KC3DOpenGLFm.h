#pragma once

// TKC3DOpenGLForm: the "PADREL 3D" window. It shows the square in the middle of the map view
// draped over the terrain model of that square, and lets the user fly or drag a focus point
// over it, orbit the camera, change the height scale, mesh quality and sun, switch to
// wireframe and save snapshots.
//
//     auto* form = new TKC3DOpenGLForm(mainForm);      // a window of its own, no owner
//     form->UpdateTerrain(mapView, builder, true);    // centred on the new terrain
//     form->show();
//     ...
//     form->UpdateTerrain(mapView, builder, false);   // after every map redraw while shown
//
// The builder's height sources must have been collected (TDTMBuilder::CollectHeightSources).
// World axes: X east, Y up, Z south; the terrain spans -100..100 in X and Z, north at Z = -100.

#include "platform/core/Types.h"
#include "platform/glscene/GLCadencer.h"
#include "platform/glscene/GLScene.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <set>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class QToolButton;
class TDTMBuilder;
class TGLSceneViewer;
class TKMOMapper;

class TKC3DOpenGLForm : public QWidget {
    Q_OBJECT
public:
    // MainForm (may be nil) is only the window the form centres itself on.
    explicit TKC3DOpenGLForm(QWidget* MainForm = nullptr);
    ~TKC3DOpenGLForm() override;

    void UpdateTerrain(TKMOMapper* Mapper, TDTMBuilder* Builder, bool Centre);
    void UpdateTexture();
    // The height field's height event: sampling x and y from -1 to 1, y north.
    float GetTerrainHeight(float x, float y) const;

    // Form and control events.
    void GLSceneViewerMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void GLSceneViewerMouseMove(TShiftState Shift, int32_t X, int32_t Y);
    void GLSceneViewerMouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void GLCadencer1Progress(double DeltaTime);
    void FormMouseWheel(TShiftState Shift, int32_t WheelDelta);
    void RBFlyClick();
    void SBNWClick(int32_t Tag);
    void TrackBar3Change();
    void TBHeightScaleChange();
    void CBWireframeClick();
    void SpeedButton2Click() { UpdateTexture(); }
    // Pointer positions in the sun panel's coordinates.
    void SunShapeMouseDown();
    void SunShapeMouseMove(int32_t X, int32_t Y);
    void SunShapeMouseUp();
    void IHideControlsClick();
    void IShowControlsClick();
    // False when there is no picture (no OpenGL) or the file could not be written.
    bool SBSaveToClipboardClick();
    bool SBSaveToFileClick();
    void CBCamerasChange();
    void ResetCameras();

    // What the scene holds, for the owner and for tests.
    TGLScene GLScene;
    TGLMaterialLibrary GLMaterialLibrary1;
    TGLSkyDome* SkyDome = nullptr;
    TGLDummyCube* FreeFlyDummyCube = nullptr;
    TGLCamera* FreeFlyCamera = nullptr;
    TGLDummyCube* UserObjects = nullptr;
    TGLHeightField* HeightField = nullptr;
    TGLLightSource* GLLightSource1 = nullptr;
    TGLLightSource* GLLightSource2 = nullptr;
    TGLSceneViewer* GLSceneViewer = nullptr;
    TGLCadencer GLCadencer1;

    // Controls.
    QWidget* PControls = nullptr;
    QTabWidget* PCControl = nullptr;
    QRadioButton* RBFly = nullptr;
    QRadioButton* RBDrag = nullptr;
    QLabel* LFlyInstructions = nullptr;
    QLabel* LDragInstructions = nullptr;
    QCheckBox* CBWireframe = nullptr;
    QSlider* TrackBar3 = nullptr;
    QSlider* TBHeightScale = nullptr;
    QLabel* LHeightScale = nullptr;
    QWidget* SunPanel = nullptr;
    QWidget* SunShape = nullptr;
    QComboBox* CBCameras = nullptr;
    QLabel* IHideControls = nullptr;
    QLabel* IShowControls = nullptr;

    // Form state.
    TKMOMapper* GetMapper() const { return Mapper; }
    TDTMBuilder* GetBuilder() const { return Builder; }
    const QImage& GetSquareBitmap() const { return SquareBitmap; }
    const QImage& GetTextureBitmap() const { return TextureBitmap; }
    bool GetFlyMode() const { return FlyMode; }
    bool GetLeftDown() const { return LeftDown; }
    double GetHeightFactor() const { return HeightFactor; }
    // Terrain builds done (the texture and grid were made again).
    int32_t GetTerrainBuilds() const { return FTerrainBuilds; }
    // The keys the window saw held, by virtual-key number.
    bool KeyHeld(uint16_t Key) const { return FKeysDown.count(Key) > 0; }

protected:
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void BuildScene();
    void BuildControls();
    QWidget* BuildMovementPage();
    QWidget* BuildAppearancePage();
    // Keeps the focus point within 30 % beyond the terrain's edges and its height in range.
    void ClampFocus();
    void MoveFocus(const QVector3D& Delta);
    bool IsDefaultCamera() const;
    QImage Snapshot();
    bool OwnWindowEvent(QObject* Watched) const;

    TKMOMapper* Mapper = nullptr;
    TDTMBuilder* Builder = nullptr;
    QImage SquareBitmap;
    QImage TextureBitmap;
    bool FirstUpdate = true;
    bool FlyMode = true;
    bool LeftDown = false;
    TShiftState ShiftState = 0;
    int32_t AnchorX = 0, AnchorY = 0;
    int32_t PointerX = 0, PointerY = 0;
    float Height = 0;
    double HeightFactor = 0;
    bool Updating = false;
    bool SunDragging = false;

    QWidget* FMainForm;
    QLineEdit* FHiddenEdit = nullptr;
    std::set<uint16_t> FKeysDown;
    bool FDestroying = false;
    bool FPlaced = false;
    int32_t FTerrainBuilds = 0;
};
