/*
 * Draws the scene with fixed-function OpenGL and passes mouse input to the owner's callbacks. Each
 * frame loads the camera matrices, then draws the sky, sets the lights and draws the height
 * fields, in that order, because each step relies on state left by the one before. Meshes and
 * textures are cached by the address of their field or material and made again when a version
 * number differs. FGL is the gate for drawing: while it is null, paintGL and RenderToImage do
 * nothing.
 */
#include "platform/glscene/GLSceneViewer.h"

#include "platform/widgets/QtInput.h"

#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_0>
#include <QOpenGLTexture>
#include <QOpenGLVersionFunctionsFactory>
#include <QWheelEvent>
#include <QtMath>

#include <cmath>

TGLSceneViewer::TGLSceneViewer(QWidget* Parent) : QOpenGLWidget(Parent)
{
    // Without tracking, Qt sends move events only while a button is held.
    setMouseTracking(true);
}

TGLSceneViewer::~TGLSceneViewer()
{
    // The context outlives this part of the widget: it must not call back into it.
    QObject::disconnect(FContextGone);
    ReleaseGL();
}

void TGLSceneViewer::ReleaseGL()
{
    if (FTextures.empty())
        return;
    // Textures belong to the context: free them while it is current.
    const bool current = context() && isValid();
    // Textures are dropped even when there is no usable context, so the map ends up empty either
    // way.
    if (current)
        makeCurrent();
    FTextures.clear();
    if (current)
        doneCurrent();
}

void TGLSceneViewer::SetCamera(TGLCamera* Camera)
{
    // The camera is only borrowed. It must stay alive while set here; null leaves just the
    // background.
    FCamera = Camera;
    update();
}

void TGLSceneViewer::initializeGL()
{
    QOpenGLContext* ctx = context();
    // The result is null when the context cannot offer the 2.0 functions, and the widget then
    // stays undrawn.
    FGL = ctx ? QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_0>(ctx) : nullptr;
    if (FGL && !FGL->initializeOpenGLFunctions())
        FGL = nullptr;
    // Qt calls initializeGL again when the widget gets a new context, so the link to the former
    // one is dropped first.
    QObject::disconnect(FContextGone);
    if (ctx)
        FContextGone = connect(ctx, &QOpenGLContext::aboutToBeDestroyed, this, [this] {
            // Both belong to the dying context. TextureOf uploads textures again on demand, while
            // meshes live in ordinary memory and can be kept.
            FTextures.clear();
            FGL = nullptr;
        });
}

QImage TGLSceneViewer::RenderToImage()
{
    if (!isValid() || !FGL)
        return {};
    // grabFramebuffer runs paintGL, so a snapshot also raises the frame count. The image is in
    // device pixels, and the conversion drops alpha.
    return grabFramebuffer().convertToFormat(QImage::Format_RGB32);
}

void TGLSceneViewer::paintGL()
{
    if (!FGL)
        return;
    QOpenGLFunctions_2_0& gl = *FGL;
    const qreal dpr = devicePixelRatioF();
    // OpenGL works in device pixels: a widget 800 wide at a ratio of 1.5 needs a viewport of 1200.
    const int w = int(width() * dpr), h = int(height() * dpr);
    gl.glViewport(0, 0, w, h);
    gl.glClearColor(BackgroundColor.R, BackgroundColor.G, BackgroundColor.B, 1);
    // Clearing depth works only while depth writes are on, which is why RenderSkyDome turns them
    // back on when it ends.
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ++FFrames;
    if (!Scene || !FCamera)
        return;

    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadMatrixf(FCamera->ProjectionMatrix(w, h).constData());
    gl.glMatrixMode(GL_MODELVIEW);
    // Kept for the whole frame: RenderSkyDome builds its own matrix from it and loads it again
    // afterwards.
    FView = FCamera->ViewMatrix();
    gl.glLoadMatrixf(FView.constData());
    if (FaceCulling)
        gl.glEnable(GL_CULL_FACE);
    else
        gl.glDisable(GL_CULL_FACE);

    // The sky first, without depth, then every other object.
    std::function<void(TGLBaseSceneObject&)> sky = [&](TGLBaseSceneObject& o) {
        for (int32_t i = 0; i < o.Count(); ++i) {
            TGLBaseSceneObject* c = o.Child(i);
            // A hidden object hides everything below it as well; RenderObjects follows the same
            // rule.
            if (!c->Visible)
                continue;
            if (auto* dome = dynamic_cast<TGLSkyDome*>(c))
                RenderSkyDome(*dome);
            sky(*c);
        }
    };
    sky(Scene->Objects());

    gl.glEnable(GL_LIGHTING);
    // Lights stay enabled from frame to frame, so all eight are switched off before the current
    // ones are set.
    for (int i = 0; i < 8; ++i)
        gl.glDisable(GL_LIGHT0 + i);
    // OpenGL starts with a grey global ambient light; black leaves only what the scene's lights
    // supply.
    const float noAmbient[4] = {0, 0, 0, 1};
    gl.glLightModelfv(GL_LIGHT_MODEL_AMBIENT, noAmbient);
    int32_t next = 0;
    SetLights(Scene->Objects(), next);
    gl.glEnable(GL_DEPTH_TEST);
    gl.glDepthFunc(GL_LEQUAL);
    RenderObjects(Scene->Objects());
    gl.glDisable(GL_LIGHTING);
}

// Next is shared through the whole recursion and numbers the lights depth first; those after the
// eighth are ignored. OpenGL transforms a light's position by the current modelview matrix, so the
// view must already be loaded for these world positions to be right.
void TGLSceneViewer::SetLights(TGLBaseSceneObject& Object, int32_t& Next)
{
    for (int32_t i = 0; i < Object.Count() && Next < 8; ++i) {
        TGLBaseSceneObject* c = Object.Child(i);
        if (auto* light = dynamic_cast<TGLLightSource*>(c); light && light->Visible) {
            const GLenum id = GLenum(GL_LIGHT0 + Next++);
            const QVector3D p = light->AbsolutePosition();
            // A w of 1 makes this a light at a point; 0 would make it a direction.
            const float pos[4] = {p.x(), p.y(), p.z(), 1};
            const float amb[4] = {light->Ambient.R, light->Ambient.G, light->Ambient.B, 1};
            const float dif[4] = {light->Diffuse.R, light->Diffuse.G, light->Diffuse.B, 1};
            const float spe[4] = {light->Specular.R, light->Specular.G, light->Specular.B, 1};
            FGL->glLightfv(id, GL_POSITION, pos);
            FGL->glLightfv(id, GL_AMBIENT, amb);
            FGL->glLightfv(id, GL_DIFFUSE, dif);
            FGL->glLightfv(id, GL_SPECULAR, spe);
            FGL->glEnable(id);
        }
        // Children are visited whatever the object's own Visible says, so a visible light under a
        // hidden parent still shines.
        SetLights(*c, Next);
    }
}

void TGLSceneViewer::RenderObjects(TGLBaseSceneObject& Object)
{
    for (int32_t i = 0; i < Object.Count(); ++i) {
        TGLBaseSceneObject* c = Object.Child(i);
        if (!c->Visible)
            continue;
        if (auto* field = dynamic_cast<TGLHeightField*>(c))
            RenderHeightField(*field);
        RenderObjects(*c);
    }
}

void TGLSceneViewer::RenderSkyDome(const TGLSkyDome& Dome)
{
    QOpenGLFunctions_2_0& gl = *FGL;
    gl.glDisable(GL_LIGHTING);
    gl.glDisable(GL_TEXTURE_2D);
    // The previous frame leaves the depth test on. With test and writes both off, the dome covers
    // only the background and whatever is drawn later goes over it.
    gl.glDisable(GL_DEPTH_TEST);
    gl.glDepthMask(GL_FALSE);
    gl.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // Around the eye, well inside the far plane.
    const QVector3D eye = FCamera->AbsolutePosition();
    const float r = FCamera->DepthOfView * 0.5f;
    QMatrix4x4 m = FView;
    // Moving to the eye cancels the camera's own position, so the dome never comes nearer or
    // recedes.
    m.translate(eye);
    gl.glLoadMatrixf(m.constData());
    constexpr int Slices = 36;
    // 90 strips of two degrees each run from straight down to straight up. Colours are taken at
    // the strip edges and blended between them, so a sharper change of colour is spread over two
    // degrees.
    for (int e = -90; e < 90; e += 2) {
        gl.glBegin(GL_QUAD_STRIP);
        // The last step repeats the first angle to close the ring, giving 37 pairs of vertices.
        for (int s = 0; s <= Slices; ++s) {
            const float a = float(s) / Slices * 2 * float(M_PI);
            for (int k = 0; k < 2; ++k) {
                const float el = float(e + 2 * k);
                const TGLColor c = Dome.ColorAt(el);
                const float er = qDegreesToRadians(el);
                gl.glColor3f(c.R, c.G, c.B);
                gl.glVertex3f(r * std::cos(er) * std::sin(a), r * std::sin(er),
                              r * std::cos(er) * std::cos(a));
            }
        }
        gl.glEnd();
    }
    gl.glLoadMatrixf(FView.constData());
    gl.glDepthMask(GL_TRUE);
    gl.glColor3f(1, 1, 1);
}

// Needs a current context, as it may create a texture. The pointer returned stays owned by the
// cache and is valid until the material's version changes or the cache is cleared.
QOpenGLTexture* TGLSceneViewer::TextureOf(const TGLLibMaterial& Material)
{
    if (Material.Texture.isNull())
        return nullptr;
    TTexture& t = FTextures[&Material];
    if (!t.Texture || t.Version != Material.TextureVersion) {
        // Row 0 of the texture is the south edge: t runs north with the sampling y.
        t.Texture = std::make_unique<QOpenGLTexture>(
            Material.Texture.convertToFormat(QImage::Format_RGBA8888).mirrored());
        // QOpenGLTexture makes the mipmaps itself when built from an image, so this filter has
        // levels to read.
        t.Texture->setMinificationFilter(QOpenGLTexture::LinearMipMapLinear);
        t.Texture->setMagnificationFilter(QOpenGLTexture::Linear);
        // Coordinates outside 0 to 1 repeat the border pixels rather than tiling the picture.
        t.Texture->setWrapMode(QOpenGLTexture::ClampToEdge);
        t.Version = Material.TextureVersion;
    }
    return t.Texture.get();
}

// Vertices are stored in world coordinates, so drawing needs only the view matrix, but a moved
// field has to be built again. The material's mapping is baked in too: after changing it, call
// StructureChanged on the field.
void TGLSceneViewer::BuildMesh(TGLHeightField& Field, TMesh& Mesh)
{
    const int32_t nx = Field.XSamplingScale.Count(), ny = Field.YSamplingScale.Count();
    Mesh.Vertices.clear();
    Mesh.Normals.clear();
    Mesh.TexCoords.clear();
    Mesh.Indices.clear();
    // Fewer than two samples either way make no cell; the emptied arrays tell RenderHeightField to
    // draw nothing.
    if (nx < 2 || ny < 2)
        return;
    const TGLLibMaterial* mat = Scene && Scene->MaterialLibrary
                                    ? Scene->MaterialLibrary->LibMaterialByName(Field.MaterialName)
                                    : nullptr;
    const QVector3D off = mat ? mat->MappingOffset : QVector3D(0, 0, 0);
    const QVector3D sc = mat ? mat->MappingScale : QVector3D(1, 1, 1);
    const QMatrix4x4 m = Field.OrientedMatrix();
    std::vector<QVector3D> world(size_t(nx) * size_t(ny));
    Mesh.TexCoords.reserve(world.size() * 2);
    for (int32_t j = 0; j < ny; ++j)
        for (int32_t i = 0; i < nx; ++i) {
            const float x = Field.XSamplingScale.At(i), y = Field.YSamplingScale.At(j);
            // The height event runs once for each sample, row by row: 441 times for the default 21
            // by 21 grid.
            world[size_t(j) * nx + i] = m.map(QVector3D(x, y, Field.HeightAt(x, y)));
            Mesh.TexCoords.push_back(x * sc.x() + off.x());
            Mesh.TexCoords.push_back(y * sc.y() + off.y());
        }
    Mesh.Vertices.reserve(world.size() * 3);
    Mesh.Normals.reserve(world.size() * 3);
    for (int32_t j = 0; j < ny; ++j)
        for (int32_t i = 0; i < nx; ++i) {
            const QVector3D& p = world[size_t(j) * nx + i];
            // The slope is taken between the neighbours on both sides. At the border the index is
            // clamped, so the point itself stands in for the missing neighbour.
            const QVector3D dx = world[size_t(j) * nx + std::min(i + 1, nx - 1)] -
                                 world[size_t(j) * nx + std::max(i - 1, 0)];
            const QVector3D dy = world[size_t(std::min(j + 1, ny - 1)) * nx + i] -
                                 world[size_t(std::max(j - 1, 0)) * nx + i];
            QVector3D n = QVector3D::crossProduct(dx, dy).normalized();
            // A negative scale can turn the cross product downwards; normals must face up for the
            // light to fall on the top.
            if (n.y() < 0)
                n = -n;
            for (float v : {p.x(), p.y(), p.z()})
                Mesh.Vertices.push_back(v);
            for (float v : {n.x(), n.y(), n.z()})
                Mesh.Normals.push_back(v);
        }
    Mesh.Indices.reserve(size_t(nx - 1) * size_t(ny - 1) * 6);
    for (int32_t j = 0; j + 1 < ny; ++j)
        for (int32_t i = 0; i + 1 < nx; ++i) {
            // With nx = 4, the cell i = 1, j = 2 has corners a = 9, b = 10, c = 13 and d = 14.
            // Triangles a-b-d and a-d-c run counter-clockwise seen from above under positive
            // scales, so the top is the front face for culling and for FrontMode.
            const uint32_t a = uint32_t(j * nx + i), b = a + 1, c = a + uint32_t(nx), d = c + 1;
            for (uint32_t v : {a, b, d, a, d, c})
                Mesh.Indices.push_back(v);
        }
}

void TGLSceneViewer::RenderHeightField(TGLHeightField& Field)
{
    QOpenGLFunctions_2_0& gl = *FGL;
    TMesh& mesh = FMeshes[&Field];
    const QMatrix4x4 m = Field.OrientedMatrix();
    // A new cache entry has version 0 and a field starts at 1, so the first frame always builds.
    // The matrix test catches a moved or scaled field or parent.
    if (mesh.Version != Field.StructureVersion() || mesh.Matrix != m) {
        BuildMesh(Field, mesh);
        mesh.Version = Field.StructureVersion();
        mesh.Matrix = m;
    }
    if (mesh.Indices.empty())
        return;
    TGLLibMaterial* mat = Scene->MaterialLibrary
                              ? Scene->MaterialLibrary->LibMaterialByName(Field.MaterialName)
                              : nullptr;
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 1}, diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
    gl.glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    gl.glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    gl.glPolygonMode(GL_FRONT, mat && mat->FrontMode == pmLines ? GL_LINE : GL_FILL);
    gl.glPolygonMode(GL_BACK, mat && mat->BackMode == pmLines ? GL_LINE : GL_FILL);
    QOpenGLTexture* tex = mat ? TextureOf(*mat) : nullptr;
    if (tex) {
        gl.glEnable(GL_TEXTURE_2D);
        tex->bind();
        // GL_MODULATE multiplies the picture by the lit colour; GL_REPLACE shows it without
        // shading.
        gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE,
                     mat->TextureModulate ? GL_MODULATE : GL_REPLACE);
    } else {
        gl.glDisable(GL_TEXTURE_2D);
    }
    gl.glColor3f(1, 1, 1);
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    gl.glEnableClientState(GL_NORMAL_ARRAY);
    gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // These pointers go straight into the mesh's vectors, which must stay unchanged until
    // glDrawElements has read them.
    gl.glVertexPointer(3, GL_FLOAT, 0, mesh.Vertices.data());
    gl.glNormalPointer(GL_FLOAT, 0, mesh.Normals.data());
    gl.glTexCoordPointer(2, GL_FLOAT, 0, mesh.TexCoords.data());
    gl.glDrawElements(GL_TRIANGLES, GLsizei(mesh.Indices.size()), GL_UNSIGNED_INT,
                      mesh.Indices.data());
    gl.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.glDisableClientState(GL_NORMAL_ARRAY);
    gl.glDisableClientState(GL_VERTEX_ARRAY);
    if (tex) {
        tex->release();
        gl.glDisable(GL_TEXTURE_2D);
    }
    gl.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void TGLSceneViewer::mousePressEvent(QMouseEvent* Event)
{
    TMouseButton b;
    // b is read only after the conversion has succeeded. Qt's buttons() already includes the
    // button being pressed here, but no longer includes the one let go in mouseReleaseEvent.
    if (OnMouseDown && MouseButtonFromQt(Event->button(), b))
        OnMouseDown(b, ShiftStateFromQt(Event->modifiers(), Event->buttons()),
                    int32_t(Event->position().x()), int32_t(Event->position().y()));
}

void TGLSceneViewer::mouseReleaseEvent(QMouseEvent* Event)
{
    TMouseButton b;
    if (OnMouseUp && MouseButtonFromQt(Event->button(), b))
        OnMouseUp(b, ShiftStateFromQt(Event->modifiers(), Event->buttons()),
                  int32_t(Event->position().x()), int32_t(Event->position().y()));
}

void TGLSceneViewer::mouseMoveEvent(QMouseEvent* Event)
{
    if (OnMouseMove)
        OnMouseMove(ShiftStateFromQt(Event->modifiers(), Event->buttons()),
                    int32_t(Event->position().x()), int32_t(Event->position().y()));
}

void TGLSceneViewer::wheelEvent(QWheelEvent* Event)
{
    if (!OnMouseWheel) {
        // An ignored wheel event goes on to the parent widget, which can then scroll.
        Event->ignore();
        return;
    }
    OnMouseWheel(ShiftStateFromQt(Event->modifiers(), Event->buttons()), Event->angleDelta().y());
    Event->accept();
}
