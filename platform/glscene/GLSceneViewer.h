#pragma once

// TGLSceneViewer: a widget that shows a TGLScene through one of its cameras with OpenGL (the
// fixed-function pipeline, which Mesa's software renderer has everywhere), and renders the same
// picture into an image for snapshots. Mouse input goes to the owner through its events.
//
//     auto* viewer = new TGLSceneViewer(form);
//     viewer->Scene = &scene;
//     viewer->SetCamera(camera);
//     viewer->OnMouseMove = [&](TShiftState s, int32_t x, int32_t y) { ... };
//     QImage shot = viewer->RenderToImage();    // null without an OpenGL context
//
// Without a display (Qt's offscreen platform) there is no context: nothing is drawn and the
// snapshot is a null image.

#include "platform/core/Types.h"
#include "platform/glscene/GLScene.h"

#include <QOpenGLWidget>

#include <functional>
#include <map>
#include <memory>

class QOpenGLTexture;
class QOpenGLFunctions_2_0;
class TGLHeightField;
class TGLSkyDome;

class TGLSceneViewer : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit TGLSceneViewer(QWidget* Parent = nullptr);
    ~TGLSceneViewer() override;

    void SetCamera(TGLCamera* Camera);
    TGLCamera* GetCamera() const { return FCamera; }
    // True once OpenGL has started for the widget.
    bool HasContext() const { return FGL != nullptr; }
    // The scene drawn again into an image of the viewer's size; null without a context.
    QImage RenderToImage();
    // Frames drawn so far.
    uint64_t FrameCount() const { return FFrames; }

    TGLScene* Scene = nullptr;
    TGLColor BackgroundColor{1, 1, 1, 1};
    bool FaceCulling = false;

    std::function<void(TMouseButton, TShiftState, int32_t, int32_t)> OnMouseDown;
    std::function<void(TMouseButton, TShiftState, int32_t, int32_t)> OnMouseUp;
    std::function<void(TShiftState, int32_t, int32_t)> OnMouseMove;
    // Delta in eighths of a degree, 120 a notch.
    std::function<void(TShiftState, int32_t)> OnMouseWheel;

protected:
    void initializeGL() override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;

private:
    struct TMesh {
        uint64_t Version = 0;
        QMatrix4x4 Matrix;
        std::vector<float> Vertices, Normals, TexCoords;
        std::vector<uint32_t> Indices;
    };
    struct TTexture {
        uint64_t Version = 0;
        std::unique_ptr<QOpenGLTexture> Texture;
    };
    void RenderObjects(TGLBaseSceneObject& Object);
    void RenderSkyDome(const TGLSkyDome& Dome);
    void RenderHeightField(TGLHeightField& Field);
    void BuildMesh(TGLHeightField& Field, TMesh& Mesh);
    QOpenGLTexture* TextureOf(const TGLLibMaterial& Material);
    void SetLights(TGLBaseSceneObject& Object, int32_t& Next);
    void ReleaseGL();

    TGLCamera* FCamera = nullptr;
    QOpenGLFunctions_2_0* FGL = nullptr;
    std::map<const TGLHeightField*, TMesh> FMeshes;
    std::map<const TGLLibMaterial*, TTexture> FTextures;
    uint64_t FFrames = 0;
    QMatrix4x4 FView;
    QMetaObject::Connection FContextGone;
};
