#ifndef SHAREDSQUARE_H
#define SHAREDSQUARE_H

// Makes the textured square buffer every drawing context shares (GL_TEXTURED_SQUARE_VBO),
// once, on a temporary offscreen context sharing the application's share context. Fails
// when there is no share context or no OpenGL 3.3 core context can be made.
void gMakeSharedTexturedSquare();

#endif // SHAREDSQUARE_H
