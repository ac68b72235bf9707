#version 440

// The soft part of the ambient layer, computed once per vertex of a coarse grid and blended
// across it: the smoke (mode 0) and the haze (mode 1) are faint and their noise spans hundreds
// of pixels per lattice cell, so a coarse grid draws them within a few levels of a per-pixel
// pass, for a fraction of the work. So are the lines' pulse and colour; the lines themselves are
// drawn per pixel, and the embers and the dust are quads of their own (ambientdots.vert).

layout(location = 0) in vec4 qt_Vertex;
layout(location = 1) in vec2 qt_MultiTexCoord0;

layout(location = 0) out vec2 qt_TexCoord0;
layout(location = 1) out float softNoise;
layout(location = 2) out vec4 linesLook;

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

out gl_PerVertex { vec4 gl_Position; };

float hash(vec2 p)
{
    p = fract(p * vec2(123.34, 456.21));
    p += dot(p, p + 45.32);
    return fract(p.x * p.y);
}

float noise(vec2 p)
{
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), u.x),
               mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), u.x), u.y);
}

float fbm(vec2 p)
{
    float v = 0.0;
    float a = 0.5;
    for (int octave = 0; octave < 4; ++octave) {
        v += a * noise(p);
        p = p * 2.03 + vec2(1.7, 9.2);
        a *= 0.5;
    }
    return v;
}

void main()
{
    vec2 uv = qt_MultiTexCoord0;
    qt_TexCoord0 = uv;
    float aspect = resolution.x / max(resolution.y, 1.0);
    if (mode < 0.5) {
        vec2 q = vec2(uv.x * aspect * 1.6, uv.y * 1.6);
        float s = fbm(q + vec2(time * 0.025, time * 0.06));
        softNoise = fbm(q * 1.4 + vec2(s * 1.8, time * 0.04));
        linesLook = vec4(0.0);
    } else {
        softNoise = fbm(vec2(uv.x * aspect * 1.2 + time * 0.02, uv.y * 1.2 - time * 0.01));
        // Each line family pulses as a whole; the lines' colour slides along the diagonal over
        // about two window widths, so a grid point apart it moves by a fraction of a level.
        for (int i = 0; i < 3; ++i)
            linesLook[i] = 0.5 + 0.5 * sin(time * 0.7 + float(i) * 2.0);
        float d = uv.x * aspect * 0.9 + uv.y * 0.55;
        linesLook.w = 0.5 + 0.5 * sin(d * 3.0 + time * 0.2);
    }
    gl_Position = qt_Matrix * qt_Vertex;
}
