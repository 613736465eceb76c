#version 330 core
in vec2 texCoord;
out vec4 fragColor;

uniform sampler2D image;

void main()
{
    // the image's first row is its top, a texture's first row its bottom
    fragColor = texture(image, vec2(texCoord.x, 1.0 - texCoord.y));
}
