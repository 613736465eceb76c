#version 330 core
in vec2 texCoord;
out vec4 fragColor;

uniform sampler2D texture;
uniform float brightness;
uniform float contrast;

void main()
{
    vec4 c = texelFetch(texture, ivec2(gl_FragCoord.xy), 0);
    vec3 rgb = (c.rgb - 0.5 * c.a) * (contrast + 1.0) + c.a * (0.5 + brightness);
    // premultiplied: no colour above its alpha
    fragColor = vec4(clamp(rgb, 0.0, c.a), c.a);
}
