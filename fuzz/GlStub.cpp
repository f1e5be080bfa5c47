// Stand-ins for the GL calls of the texture loader: they make no texture but
// read every byte GL would read, so a pixel pointer that runs short shows up
// under the address sanitizer. Linked into the fuzz targets ahead of the GL
// library, whose functions they replace.
#include <GLES/gl.h>
#include <GLES/glext.h>

#include <cstddef>

namespace {

GLint gUnpackAlignment = 4;
volatile unsigned gSink;

void readAll(const void *pixels, size_t count)
{
    const unsigned char *p = static_cast<const unsigned char *>(pixels);
    unsigned sum = 0;
    for (size_t i = 0; i < count; ++i) sum += p[i];
    gSink = sum;
}

size_t bytesPerPixel(GLenum format, GLenum type)
{
    if (type == GL_UNSIGNED_SHORT_4_4_4_4 || type == GL_UNSIGNED_SHORT_5_5_5_1 || type == GL_UNSIGNED_SHORT_5_6_5)
        return 2;
    switch (format) {
    case GL_RGBA:
        return 4;
    case GL_RGB:
        return 3;
    case GL_LUMINANCE_ALPHA:
        return 2;
    case GL_LUMINANCE:
    case GL_ALPHA:
        return 1;
    default:
        return 4;  // BGRA and anything wider
    }
}

}  // namespace

extern "C" {

GL_API void GL_APIENTRY glPixelStorei(GLenum pname, GLint param)
{
    if (pname == GL_UNPACK_ALIGNMENT) gUnpackAlignment = param;
}

GL_API void GL_APIENTRY glGenTextures(GLsizei n, GLuint *textures)
{
    for (GLsizei i = 0; i < n; ++i) textures[i] = (GLuint)(i + 1);
}

GL_API void GL_APIENTRY glBindTexture(GLenum, GLuint) {}
GL_API void GL_APIENTRY glDeleteTextures(GLsizei, const GLuint *) {}
GL_API void GL_APIENTRY glTexParameteri(GLenum, GLenum, GLint) {}
GL_API GLenum GL_APIENTRY glGetError(void) { return GL_NO_ERROR; }

GL_API void GL_APIENTRY glTexImage2D(GLenum, GLint, GLint, GLsizei width, GLsizei height, GLint, GLenum format,
                                     GLenum type, const void *pixels)
{
    if (!pixels || width <= 0 || height <= 0) return;
    const size_t align = gUnpackAlignment > 0 ? (size_t)gUnpackAlignment : 1;
    size_t row = (size_t)width * bytesPerPixel(format, type);
    size_t stride = (row + align - 1) / align * align;
    // GL reads whole strides except after the last row.
    readAll(pixels, stride * (size_t)(height - 1) + row);
}

GL_API void GL_APIENTRY glCompressedTexImage2D(GLenum, GLint, GLenum, GLsizei, GLsizei, GLint, GLsizei imageSize,
                                               const void *data)
{
    if (data && imageSize > 0) readAll(data, (size_t)imageSize);
}

}  // extern "C"
