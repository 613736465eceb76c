#version 330 core
in vec2 texCoord;
out vec4 fragColor;

uniform sampler2D texture;
uniform float influence;
uniform float hue;
uniform float saturation;
uniform float lightness;

const float Epsilon = 1e-10;

vec3 RGBtoHSL(vec3 c)
{
    vec4 P = (c.g < c.b) ? vec4(c.b, c.g, -1.0, 2.0 / 3.0) : vec4(c.g, c.b, 0.0, -1.0 / 3.0);
    vec4 Q = (c.r < P.x) ? vec4(P.xyw, c.r) : vec4(c.r, P.yzx);
    float chroma = Q.x - min(Q.w, Q.y);
    float H = abs((Q.w - Q.y) / (6.0 * chroma + Epsilon) + Q.z);
    float L = Q.x - chroma * 0.5;
    float S = chroma / (1.0 - abs(2.0 * L - 1.0) + Epsilon);
    return vec3(H, S, L);
}

vec3 HSLtoRGB(vec3 hsl)
{
    vec3 rgb = clamp(vec3(abs(hsl.x * 6.0 - 3.0) - 1.0, 2.0 - abs(hsl.x * 6.0 - 2.0),
                          2.0 - abs(hsl.x * 6.0 - 4.0)),
                     0.0, 1.0);
    float C = (1.0 - abs(2.0 * hsl.z - 1.0)) * hsl.y;
    return (rgb - 0.5) * C + hsl.z;
}

void main()
{
    vec4 t = texelFetch(texture, ivec2(gl_FragCoord.xy), 0);
    if (t.a < 0.00001) {
        fragColor = t;
        return;
    }
    vec3 hsl = RGBtoHSL(t.rgb / t.a);
    hsl.x = mod(hue, 360.0) / 360.0;
    hsl.y = saturation;
    hsl.z = clamp(hsl.z + lightness, 0.0, 1.0);
    vec4 n = vec4(HSLtoRGB(hsl) * t.a, t.a);
    fragColor = mix(t, n, influence);
}
