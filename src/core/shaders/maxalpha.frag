#version 330 core
in vec2 texCoord;
out vec4 fragColor;

// A sample of a motion trail under the current image: it only fills where the image is
// more transparent than the sample.
uniform sampler2D texture1;
uniform sampler2D texture2;
uniform vec4 rect2;
uniform float opacity2;

void main()
{
    vec4 color1 = texture(texture1, texCoord);
    if (texCoord.x > rect2.x && texCoord.y > rect2.y && texCoord.x < rect2.z &&
        texCoord.y < rect2.w) {
        vec4 color2 = opacity2 * texture(texture2, (texCoord - rect2.xy) / (rect2.zw - rect2.xy));
        if (color2.a > color1.a) {
            fragColor = min(color1 + color2 * (1.0 - color1.a / color2.a), vec4(1.0));
            return;
        }
    }
    fragColor = color1;
}
