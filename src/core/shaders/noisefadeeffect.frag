#version 330 core
in vec2 texCoord;
out vec4 fragColor;

uniform sampler2D texture;
uniform float seed;
uniform float size;
uniform float sharpness;
uniform float time;

float r(vec2 p)
{
    return fract(cos((p.x + 0.00001 * seed) * 42.98 + (p.y + 0.00001 * seed) * 43.23) * 1127.53);
}

float n(vec2 p)
{
    vec2 f = floor(p);
    vec2 w = smoothstep(vec2(0.0), vec2(1.0), fract(p));
    float h1 = mix(r(f), r(f + vec2(1.0, 0.0)), w.x);
    float h2 = mix(r(f + vec2(0.0, 1.0)), r(f + vec2(1.0, 1.0)), w.x);
    return mix(h1, h2, w.y);
}

float noise(vec2 p)
{
    float s = size * 0.001;
    return 0.58 * n(p / (32.0 * s)) + 0.2 * n(p / (16.0 * s)) + 0.1 * n(p / (8.0 * s)) +
           0.05 * n(p / (4.0 * s)) + 0.02 * n(p / (2.0 * s)) + 0.0125 * n(p / s);
}

void main()
{
    vec4 texColor = texelFetch(texture, ivec2(gl_FragCoord.xy), 0);
    float t = abs(sin(3.14159 * 0.5 * time));
    float b = 0.25 * (0.75 - 0.749 * sharpness);
    // gone below t - b, kept above t + b; smoothstep needs its edges in order
    float kept = smoothstep(t - b, t + b, noise(texCoord * 0.4));
    fragColor = texColor * kept;
}
