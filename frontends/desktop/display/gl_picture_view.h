// SPDX-License-Identifier: MIT
// The picture with the scanline and shadow-mask look drawn on the GPU: an OpenGL view over
// the display widget that takes the frame as a texture each paint and draws it into the
// picture's rectangle with a fragment shader computing the CPU overlay's factors
// (crt_overlay.h), then the widget's note over it with QPainter. It is used only where an
// OpenGL context runs on a GPU (GpuEffectAvailable); on a software renderer, the offscreen
// platform or a bare X server without GLX the CPU draws the effect.
//
// Threads: user-interface thread only; the frame is read under the display lock.
#pragma once

#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <functional>

#include "frontends/desktop/display/picture_scaler.h"

class QOpenGLShaderProgram;

// Whether the effect is drawn on the GPU: the platform composes OpenGL widgets (X11,
// Wayland, EGLFS), an OpenGL context can be made and its renderer is no software one
// (llvmpipe, softpipe, swrast). The environment variable
// ZANTORWIN_OPENGL set to 0 keeps it on the CPU, set to 1 takes any renderer (a software
// one too). Probed once.
bool GpuEffectAvailable();

class GlPictureView : public QOpenGLWidget, protected QOpenGLFunctions {
  Q_OBJECT

 public:
  // What one paint shows, given by the owner under its display lock.
  struct Frame {
    QImage picture;  // the source region as RGB32
    QRect target;    // in the view's pixels
    int lines = 0;   // console lines the picture spans
    PictureOptions options;
  };
  using FrameFunction = std::function<bool(Frame& frame)>;
  using OverlayFunction = std::function<void(QPainter& painter)>;

  GlPictureView(FrameFunction frame, OverlayFunction overlay, QWidget* parent);
  ~GlPictureView() override;

  // Whether the last paint drew the picture with the shader.
  bool DrewPicture() const { return drewPicture; }

 protected:
  void initializeGL() override;
  void paintGL() override;

 private:
  FrameFunction takeFrame;
  OverlayFunction paintOverlay;
  QOpenGLShaderProgram* program = nullptr;
  GLuint texture = 0;
  QSize textureSize;
  bool drewPicture = false;
};
