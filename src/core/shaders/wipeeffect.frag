#version 330 core
in vec2 texCoord;
out vec4 fragColor;

uniform sampler2D texture;
uniform float sharpness;
uniform float direction;
uniform float time;
uniform float x0;
uniform float x1;

const float pi = 3.1415926535;
const float sqrt2 = 1.41421356237;

void main()
{
    vec4 texColor = texelFetch(texture, ivec2(gl_FragCoord.xy), 0);
    float x = texCoord.x;
    float y = texCoord.y;
    float dir = direction;
    if (mod(dir, pi) > 0.5 * pi) {
        x = 1.0 - x;
        dir = pi - dir;
    }
    bool flip = mod(dir, 2.0 * pi) > pi;
    float a = sqrt(x * x + y * y);
    // the corner lies at distance 0 along every direction
    float f = 0.0;
    if (a > 0.0)
        f = a * cos(dir - asin(clamp(y / a, -1.0, 1.0))) / (cos(0.25 * pi - dir) * sqrt2);
    if (flip)
        f = 1.0 - f;
    f += 0.33333 * sqrt2 * (1.0 - sharpness);
    float alpha;
    if (f < x0)
        alpha = 0.0;
    else if (f > x1)
        alpha = 1.0;
    else if (!(x1 > x0))
        alpha = 0.0; // on an edge of no width: the smooth edge's limit
    else
        alpha = 1.0 - 0.5 * (cos(pi * (f - x0) / (1.0 - sharpness)) + 1.0);
    fragColor = texColor * alpha;
}
