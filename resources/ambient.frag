#version 440

// The soft part of the ambient layer, over the whole item: smoke (mode 0) or diagonal neon lines
// with haze (mode 1), from noise of position and time only. The colour is added to the art,
// which is darkened under it by the alpha (premultiplied output). What changes slowly across the
// item (the noise of the smoke or the haze, the lines' pulse and colour) comes from the vertex
// stage (ambient.vert), computed on a coarse grid; the embers and the dust are drawn on top as
// small quads of their own (ambientdots.vert).

// Built once per look (src/CMakeLists.txt): AMBIENT_MODE 0 draws only the smoke, 1 only the neon
// lines. A software renderer runs both sides of a branch on every pixel, so the look the layer
// does not show is compiled out rather than skipped at run time.
#if !defined(AMBIENT_MODE)
#error "AMBIENT_MODE must be 0 (smoke) or 1 (neon lines)"
#endif
#define SMOKE_MODE (AMBIENT_MODE == 0)

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 1) in float softNoise;
layout(location = 2) in vec4 linesLook;  // the three line families' pulse, the colour's blend
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float time;
    float mode;
    float intensity;
    vec2 resolution;
    vec4 colorA;
    vec4 colorB;
};

void main()
{
    vec2 uv = qt_TexCoord0;
    vec3 col = vec3(0.0);
    float alpha = 0.0;

    if (SMOKE_MODE) {
        float low = smoothstep(0.15, 1.0, uv.y);
        float smoke = smoothstep(0.42, 0.95, softNoise) * (0.35 + 0.65 * low);
        col += colorA.rgb * smoke * 0.55;
        alpha += smoke * 0.32;
    } else {
        float aspect = resolution.x / max(resolution.y, 1.0);
        float d = uv.x * aspect * 0.9 + uv.y * 0.55;
        float lines = 0.0;
        for (int i = 0; i < 3; ++i) {
            float fi = float(i);
            float pos = fract(d * (0.8 + 0.35 * fi) - time * (0.015 + 0.007 * fi) + fi * 0.31);
            lines += (1.0 - smoothstep(0.0, 0.012, abs(pos - 0.5))) * linesLook[i];
        }
        lines *= smoothstep(0.0, 0.5, uv.y) * 0.6;
        vec3 neon = mix(colorA.rgb, colorB.rgb, linesLook.w);
        col += neon * lines;
        alpha += lines * 0.55;

        float hz = smoothstep(0.5, 0.95, softNoise) * 0.25;
        col += colorB.rgb * hz * 0.5;
        alpha += hz * 0.2;
    }

    alpha = clamp(alpha * intensity, 0.0, 1.0);
    fragColor = vec4(col * intensity, alpha) * qt_Opacity;
}
