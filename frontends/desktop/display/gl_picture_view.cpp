// SPDX-License-Identifier: MIT
#include "frontends/desktop/display/gl_picture_view.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QPainter>
#include <QVector2D>
#include <cstdlib>
#include <cstring>

#include "frontends/desktop/display/crt_overlay.h"

namespace {

// Draws the picture on the GPU, where a fragment shader adds the scanlines and the mask, and then
// lets a callback paint over it. GpuEffectAvailable decides once per process whether this path can
// be used. After initializeGL has built the program and the texture name, each paintGL asks
// takeFrame for a picture, uploads it, draws it as one rectangle and calls paintOverlay. With no
// program or no frame the view is just cleared to black under the overlay.
constexpr const char* kVertexShader = R"(
attribute vec2 position;
attribute vec2 texCoord;
varying vec2 uv;
void main() {
  uv = texCoord;
  gl_Position = vec4(position, 0.0, 1.0);
}
)";

// The CPU overlay's rules (CrtOverlay::ScanlineGap and the mask's columns), in whole
// numbers held as floats, which are exact far beyond a screen's size.
constexpr const char* kFragmentShader = R"(
#ifdef GL_ES
precision highp float;
#endif
uniform sampler2D frame;
uniform vec2 target;   // the picture's size, in pixels
uniform vec2 origin;   // its lower left corner in window coordinates
uniform float lines;
uniform float effect;  // 0 none, 1 scanlines, 2 scanlines and the shadow mask
uniform float scanLevel;
uniform float maskLevel;
varying vec2 uv;
void main() {
  // The texture holds the image's bytes blue, green, red.
  vec3 colour = texture2D(frame, uv).bgr;
  float row = target.y - 1.0 - floor(gl_FragCoord.y - origin.y);
  float column = floor(gl_FragCoord.x - origin.x);
  float line = 1.0;
  if (effect > 0.5 && target.y >= 2.0 * lines) {
    float within = mod((2.0 * row + 1.0) * lines, 2.0 * target.y);
    if (3.0 * within >= 4.0 * target.y) line = scanLevel;
  }
  vec3 mask = vec3(1.0);
  if (effect > 1.5) {
    float phase = mod(column, 3.0);
    mask = vec3(phase < 0.5 ? 1.0 : maskLevel, phase > 0.5 && phase < 1.5 ? 1.0 : maskLevel,
                phase > 1.5 ? 1.0 : maskLevel);
  }
  gl_FragColor = vec4(colour * mask * line, 1.0);
}
)";

// Looks for the names anywhere in the string and in any case, since a renderer string usually
// carries more text, such as a version, around the name.
bool IsSoftwareRenderer(const QByteArray& renderer) {
  const QByteArray lower = renderer.toLower();
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "software"}) {
    if (lower.contains(name)) return true;
  }
  return false;
}

bool ProbeGpu() {
  const char* choice = std::getenv("ZANTORWIN_OPENGL");
  // "0" refuses before any context is made. "1" only lifts the ban on software renderers at the
  // end; the platform and context checks still apply.
  if (choice != nullptr && std::strcmp(choice, "0") == 0) return false;
  // The platforms whose windows compose an OpenGL widget; the offscreen one makes contexts
  // but no such window.
  const QString platform = QGuiApplication::platformName();
  if (platform != QLatin1String("xcb") && !platform.startsWith(QLatin1String("wayland")) &&
      platform != QLatin1String("eglfs")) {
    return false;
  }
  QOpenGLContext context;
  if (!context.create()) return false;
  QOffscreenSurface surface;
  // The surface takes the format the context really got, as makeCurrent needs the two to be
  // compatible.
  surface.setFormat(context.format());
  surface.create();
  if (!surface.isValid() || !context.makeCurrent(&surface)) return false;
  const auto* renderer =
      reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
  // A renderer that gives no name is treated as software. The string is examined while the context
  // is still current.
  const bool software = renderer == nullptr || IsSoftwareRenderer(renderer);
  context.doneCurrent();
  return !software || (choice != nullptr && std::strcmp(choice, "1") == 0);
}

}  // namespace

bool GpuEffectAvailable() {
  // A function-local static, so the probe runs on the first call and its answer holds until the
  // process ends; changing the environment variable later has no effect.
  static const bool available = ProbeGpu();
  return available;
}

GlPictureView::GlPictureView(FrameFunction frame, OverlayFunction overlay, QWidget* parent)
    : QOpenGLWidget(parent), takeFrame(std::move(frame)), paintOverlay(std::move(overlay)) {
  setObjectName(QStringLiteral("glPictureView"));
  // Keys and drops go to the display widget beneath.
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

GlPictureView::~GlPictureView() {
  // Never initialised (the window never shown): nothing of OpenGL's to free.
  if (context() == nullptr) return;
  // OpenGL objects can be freed only with their context current, and Qt does not make it current
  // for a destructor.
  makeCurrent();
  if (texture != 0) glDeleteTextures(1, &texture);
  delete program;
  doneCurrent();
}

void GlPictureView::initializeGL() {
  initializeOpenGLFunctions();
  program = new QOpenGLShaderProgram;
  if (!program->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader) ||
      !program->addShaderFromSourceCode(QOpenGLShader::Fragment, kFragmentShader) ||
      !program->link()) {
    delete program;
    // A null program is the mark of failure that paintGL tests; the texture is then not created
    // and stays out of use.
    program = nullptr;
    return;
  }
  glGenTextures(1, &texture);
}

void GlPictureView::paintGL() {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  Frame frame;
  drewPicture = false;
  // The order matters: takeFrame is not called without a program, and the frame's fields are
  // looked at only after it has returned true.
  if (program != nullptr && takeFrame && takeFrame(frame) && !frame.picture.isNull() &&
      !frame.target.isEmpty()) {
    const qreal ratio = devicePixelRatioF();
    // Widget coordinates are logical while OpenGL counts device pixels: at a ratio of 1.5, x = 10
    // and width 300 become 15 and 450.
    const QRect device(qRound(frame.target.x() * ratio), qRound(frame.target.y() * ratio),
                       qRound(frame.target.width() * ratio), qRound(frame.target.height() * ratio));
    const int viewHeight = qRound(height() * ratio);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Storage is allocated again only when the picture's size changes; otherwise the pixels are
    // replaced in place. The bytes go up in the order they have in memory, and the shader swaps
    // red and blue.
    if (frame.picture.size() != textureSize) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, frame.picture.width(), frame.picture.height(), 0,
                   GL_RGBA, GL_UNSIGNED_BYTE, frame.picture.constBits());
      textureSize = frame.picture.size();
      // Clamping keeps linear filtering from mixing the opposite edge of the picture into its
      // border pixels.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame.picture.width(), frame.picture.height(),
                      GL_RGBA, GL_UNSIGNED_BYTE, frame.picture.constBits());
    }
    // Set on each paint, because the smooth option can change while the texture stays the same.
    const GLint filter = frame.options.smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // OpenGL measures from the bottom edge: in a view 600 high, a picture at y = 50 and 400 high
    // starts at 150.
    const int bottom = viewHeight - device.y() - device.height();
    // The viewport is the picture's rectangle alone, so corners at -1 and 1 fill exactly that; the
    // clear above has already blackened the borders around it.
    glViewport(device.x(), bottom, device.width(), device.height());

    // Corners in strip order: bottom left, bottom right, top left, top right. The texture
    // coordinates below must keep the same order.
    static const GLfloat kPositions[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    // The image's first row is the texture's first: the top of the picture.
    static const GLfloat kTexCoords[] = {0, 1, 1, 1, 0, 0, 1, 0};
    program->bind();
    program->setUniformValue("frame", 0);
    program->setUniformValue("target", QVector2D(device.width(), device.height()));
    // The shader subtracts this to count rows from the top: with an origin of 150 and a height of
    // 400, the lowest fragment, at 150.5, is row 399.
    program->setUniformValue("origin", QVector2D(device.x(), bottom));
    program->setUniformValue("lines", GLfloat(frame.lines));
    // Passed as a number that the shader compares with 0.5 and 1.5, so the enum's values must stay
    // 0, 1 and 2 in the order none, scanlines, mask.
    program->setUniformValue("effect", GLfloat(static_cast<uint32_t>(frame.options.effect)));
    program->setUniformValue("scanLevel", GLfloat(kScanlineLevel / 255.0));
    program->setUniformValue("maskLevel", GLfloat(kMaskLevel / 255.0));
    program->enableAttributeArray("position");
    program->enableAttributeArray("texCoord");
    program->setAttributeArray("position", kPositions, 2);
    program->setAttributeArray("texCoord", kTexCoords, 2);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // The arrays, the program and the viewport are put back, so that the painter below does not
    // start from this drawing's state.
    program->disableAttributeArray("position");
    program->disableAttributeArray("texCoord");
    program->release();
    glViewport(0, 0, qRound(width() * ratio), viewHeight);
    drewPicture = true;
  }
  if (paintOverlay) {
    // Opened after the OpenGL calls are done, which puts the overlay on top of the picture; it
    // also runs when no picture was drawn.
    QPainter painter(this);
    paintOverlay(painter);
  }
}
