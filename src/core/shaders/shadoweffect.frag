#version 330 core
in vec2 texCoord;
out vec4 fragColor;

// The box over its shadow: the blurred alpha tinted by the colour matrix, which works on
// unpremultiplied colour.
uniform sampler2D texture;
uniform sampler2D shadow;
uniform vec4 color;
uniform float opacity;

void main()
{
    ivec2 at = ivec2(gl_FragCoord.xy);
    vec4 box = texelFetch(texture, at, 0);
    float a = texelFetch(shadow, at, 0).a;
    float alpha = clamp(color.a * opacity * a, 0.0, 1.0);
    vec4 tint = vec4(clamp(color.rgb * a, 0.0, 1.0) * alpha, alpha);
    fragColor = box + tint * (1.0 - box.a);
}
