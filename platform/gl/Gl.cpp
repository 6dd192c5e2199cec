#include "gl/Gl.h"

namespace tessaly {

GLuint Gl::sharedElementBuffer()
{
    if (m_sharedElementBuffer == 0)
        genBuffers(1, &m_sharedElementBuffer);
    return m_sharedElementBuffer;
}

} // namespace tessaly
