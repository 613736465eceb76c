#version 330 core
in vec2 texCoord;
out vec4 fragColor;

// One direction of a Gaussian blur, each pixel read from shift pixels back; transparent
// outside the image.
uniform sampler2D texture;
uniform ivec2 direction;
uniform ivec2 shift;
uniform int reach;
uniform float sigma;

void main()
{
    ivec2 size = textureSize(texture, 0);
    ivec2 at = ivec2(gl_FragCoord.xy) - shift;
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int i = -reach; i <= reach; i++) {
        float w = exp(-0.5 * float(i * i) / (sigma * sigma));
        total += w;
        ivec2 p = at + i * direction;
        if (all(greaterThanEqual(p, ivec2(0))) && all(lessThan(p, size)))
            sum += w * texelFetch(texture, p, 0);
    }
    fragColor = sum / total;
}
