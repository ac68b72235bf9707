#version 440

// A picture cut to a rounded rectangle: the part `area` of the texture (x, y, width and height as
// fractions of it) fills the item, with anti-aliased corners of `radius` pixels. The picture is
// opaque, so the premultiplied output is the picture times the corner's coverage.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float radius;
    vec2 size;
    vec4 area;
};

layout(binding = 1) uniform sampler2D source;

void main()
{
    vec2 pos = qt_TexCoord0 * size;
    vec2 halfSize = size * 0.5;
    vec2 q = abs(pos - halfSize) - (halfSize - radius);
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
    float coverage = clamp(0.5 - d, 0.0, 1.0);
    fragColor = texture(source, area.xy + qt_TexCoord0 * area.zw) * coverage * qt_Opacity;
}
