#pragma once

// A small 3D scene graph in the shape the terrain view expects: a scene of objects placed by
// position and scale under their parents, an invisible group object, a camera that orbits the
// object it aims at, omni lights, a sky dome of colour bands, a height field sampled through an
// event, and a library of named materials. The viewer (GLSceneViewer.h) draws it with OpenGL.
//
//     TGLScene scene;
//     auto* focus = scene.Objects().AddNew<TGLDummyCube>();
//     auto* camera = focus->AddNew<TGLCamera>();
//     camera->Position = {100, 75, 100};        // in the focus point's own coordinates
//     camera->TargetObject = focus;
//     auto* field = scene.Objects().AddNew<TGLHeightField>();
//     field->OnGetHeight = [](float x, float y) { return x * y; };
//     field->StructureChanged();                 // the mesh is built again at the next frame
//
// World axes: X east, Y up, Z south. A child's position and scale are in its parent's own
// coordinates, so a camera under a scaled group sits at its position times the group's scale.

#include <QImage>
#include <QMatrix4x4>
#include <QVector3D>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct TGLColor {
    float R = 1, G = 1, B = 1, A = 1;
};

class TGLBaseSceneObject {
public:
    explicit TGLBaseSceneObject(TGLBaseSceneObject* Parent = nullptr) : FParent(Parent) {}
    virtual ~TGLBaseSceneObject();
    TGLBaseSceneObject(const TGLBaseSceneObject&) = delete;
    TGLBaseSceneObject& operator=(const TGLBaseSceneObject&) = delete;

    template <class T> T* AddNew()
    {
        auto child = std::make_unique<T>(this);
        T* p = child.get();
        FChildren.push_back(std::move(child));
        return p;
    }
    void DeleteChildren() { FChildren.clear(); }
    int32_t Count() const { return int32_t(FChildren.size()); }
    TGLBaseSceneObject* Child(int32_t Index) const { return FChildren[size_t(Index)].get(); }
    TGLBaseSceneObject* GetParent() const { return FParent; }

    // Parent's coordinates to world, then this object's position and scale.
    QMatrix4x4 AbsoluteMatrix() const;
    QVector3D AbsolutePosition() const;

    QVector3D Position{0, 0, 0};
    QVector3D Scale{1, 1, 1};
    bool Visible = true;

private:
    TGLBaseSceneObject* FParent;
    std::vector<std::unique_ptr<TGLBaseSceneObject>> FChildren;
};

// A group object: a point to move and aim at, never drawn.
class TGLDummyCube : public TGLBaseSceneObject {
public:
    using TGLBaseSceneObject::TGLBaseSceneObject;
    float CubeSize = 1.0f;
};

class TGLCamera : public TGLBaseSceneObject {
public:
    using TGLBaseSceneObject::TGLBaseSceneObject;

    // Orbits the camera about its target (about the world's vertical for Turn, about the
    // camera's own horizontal axis for Pitch), in degrees, keeping its distance. The pitch
    // stops short of straight above or below the target.
    void MoveAroundTarget(float PitchDelta, float TurnDelta);
    // Without a target: pitch about the camera's own horizontal axis, turn about the world's
    // vertical, in degrees.
    void Pitch(float Degrees);
    void Turn(float Degrees);
    QMatrix4x4 ViewMatrix() const;
    // Vertical field of view from the focal length: tan(half angle) = 57.735 / FocalLength
    // (60 degrees at 100).
    QMatrix4x4 ProjectionMatrix(int32_t Width, int32_t Height) const;

    TGLBaseSceneObject* TargetObject = nullptr;
    float DepthOfView = 100.0f;
    float FocalLength = 50.0f;

private:
    float FPitchAngle = 0.0f; // for a camera without a target
    float FTurnAngle = 0.0f;
};

class TGLLightSource : public TGLBaseSceneObject {
public:
    using TGLBaseSceneObject::TGLBaseSceneObject;
    TGLColor Ambient{0, 0, 0, 1};
    TGLColor Diffuse{1, 1, 1, 1};
    TGLColor Specular{0, 0, 0, 1};
};

struct TGLSkyDomeBand {
    float StartAngle = 0, StopAngle = 0; // degrees above the horizon
    TGLColor StartColor, StopColor;
    int32_t Slices = 12, Stacks = 1;
};

// Drawn first and around the camera, so it never hides anything.
class TGLSkyDome : public TGLBaseSceneObject {
public:
    using TGLBaseSceneObject::TGLBaseSceneObject;
    // The colour at an elevation: the band holding it, the last one where bands overlap; below
    // and above all bands their outer colours.
    TGLColor ColorAt(float Elevation) const;
    std::vector<TGLSkyDomeBand> Bands;
    bool Stars = false;
};

enum TGLPolygonMode { pmFill, pmLines };

struct TGLLibMaterial {
    std::string Name;
    std::string Texture2Name;
    QImage Texture; // empty for none
    bool TextureModulate = true;
    // Texture coordinates from the object's own x and y: s = x * Scale + Offset.
    QVector3D MappingOffset{0, 0, 0};
    QVector3D MappingScale{1, 1, 1};
    TGLPolygonMode FrontMode = pmFill;
    TGLPolygonMode BackMode = pmFill;
    uint64_t TextureVersion = 0; // raised whenever Texture changes
};

class TGLMaterialLibrary {
public:
    TGLLibMaterial* Add(const std::string& Name);
    TGLLibMaterial* LibMaterialByName(const std::string& Name);
    const TGLLibMaterial* LibMaterialByName(const std::string& Name) const;
    void SetTexture(const std::string& Name, const QImage& Image);

private:
    std::vector<std::unique_ptr<TGLLibMaterial>> FMaterials;
};

struct TGLSamplingScale {
    float Min = -1, Max = 1, Step = 0.1f;
    // The sample positions Min, Min + Step, ... up to Max.
    int32_t Count() const;
    float At(int32_t i) const;
};

// A grid of heights over the object's own x and y, height along its z: sampling x runs to
// world +X, sampling y to world -Z and height to world +Y.
class TGLHeightField : public TGLBaseSceneObject {
public:
    using TGLBaseSceneObject::TGLBaseSceneObject;
    using THeightEvent = std::function<float(float x, float y)>;

    // The mesh is rebuilt from the height event before the next frame.
    void StructureChanged() { ++FStructureVersion; }
    uint64_t StructureVersion() const { return FStructureVersion; }
    // Own (x, y, height) to world coordinates.
    QMatrix4x4 OrientedMatrix() const;
    float HeightAt(float x, float y) const { return OnGetHeight ? OnGetHeight(x, y) : 0.0f; }

    TGLSamplingScale XSamplingScale;
    TGLSamplingScale YSamplingScale;
    std::string MaterialName;
    THeightEvent OnGetHeight;

private:
    uint64_t FStructureVersion = 1;
};

class TGLScene {
public:
    TGLBaseSceneObject& Objects() { return FObjects; }
    // The cameras the scene offers besides the objects' own.
    TGLBaseSceneObject& Cameras() { return FCameras; }
    TGLMaterialLibrary* MaterialLibrary = nullptr;

private:
    TGLBaseSceneObject FObjects;
    TGLBaseSceneObject FCameras;
};
