#version 440

// The ambient layer's particles (embers, dust) as small quads, one per cell of their grid, so
// that only the pixels near a dot are shaded rather than every pixel of the window.
//
// The dots come from a GridMesh one cell high whose vertex columns are taken four at a time per
// cell of the particle grid (a "slot"): the first two are the left and right edges of the dot's
// quad, the other two join it to the next slot's quad without covering a pixel. The joining
// columns are collapsed onto the corners they meet (the right edge's top, then the next quad's
// top left), so every triangle between two quads lies on a line. An empty cell collapses its
// whole quad onto one point.
//
// A dot is what the full-window pass drew per pixel: per grid cell, a hash decides whether the
// cell holds a dot, two more place its centre, which sways sideways; it flickers, and fades over
// `size` cells from its centre. The grid scrolls toward the bottom edge as time grows.

layout(location = 0) in vec4 qt_Vertex;
layout(location = 1) in vec2 qt_MultiTexCoord0;

layout(location = 0) out vec2 local;     // from the dot's centre, in cells
layout(location = 1) out float glow;     // the dot's flicker times its strength
layout(location = 2) out float fromTop;  // 0 at the item's top edge, 1 at its bottom

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float time;
    float intensity;
    float density;
    vec2 resolution;
    vec2 offset;
    vec2 slots;
    float speed;
    float size;
    float strength;
    float alphaWeight;
    float fadeTop;
    vec4 tint;
};

out gl_PerVertex { vec4 gl_Position; };

float hash(vec2 p)
{
    p = fract(p * vec2(123.34, 456.21));
    p += dot(p, p + 45.32);
    return fract(p.x * p.y);
}

float aspect()
{
    return resolution.x / max(resolution.y, 1.0);
}

// The cell of a slot, in the grid's own units: x grows to the right, y upward from the bottom
// edge, and the visible cells start where the item's bottom-left corner lies.
vec2 cellOf(float slot)
{
    float row = floor((slot + 0.5) / slots.x);
    float column = slot - row * slots.x;
    vec2 first = floor(vec2(offset.x * aspect() * density, offset.y * density + time * speed));
    return first + vec2(column, row);
}

// The dot's centre in grid units, or a point at the cell's corner when the cell is empty
// (w false); z is its flicker.
vec4 dotOf(float slot)
{
    vec2 cell = cellOf(slot);
    float h = hash(cell);
    if (h < 0.55)
        return vec4(cell, 0.0, 0.0);
    vec2 c = vec2(0.2 + 0.6 * hash(cell + vec2(3.1)), 0.2 + 0.6 * hash(cell + vec2(7.7)));
    c.x += 0.15 * sin(time * (0.6 + h) + h * 40.0);
    float flicker = 0.55 + 0.45 * sin(time * (2.0 + 3.0 * h) + h * 90.0);
    return vec4(cell + c, flicker, 1.0);
}

// A corner of a slot's quad: side.x -1 left, +1 right; side.y -1 bottom, +1 top (grid units).
vec2 cornerOf(vec4 dot_, vec2 side)
{
    return dot_.w > 0.5 ? dot_.xy + side * size : dot_.xy;
}

void main()
{
    float slotCount = slots.x * slots.y;
    float column = floor(qt_MultiTexCoord0.x * (4.0 * slotCount - 1.0) + 0.5);
    float slot = floor((column + 0.5) / 4.0);
    float role = column - 4.0 * slot;
    vec2 side = vec2(role < 0.5 ? -1.0 : 1.0, qt_MultiTexCoord0.y < 0.5 ? 1.0 : -1.0);

    vec4 own = dotOf(slot);
    vec2 corner;
    if (role < 1.5) {
        corner = cornerOf(own, side);
    } else if (role < 2.5 || slot + 1.0 >= slotCount) {
        corner = cornerOf(own, vec2(1.0, 1.0));
    } else {
        corner = cornerOf(dotOf(slot + 1.0), vec2(-1.0, 1.0));
    }
    local = side * size;
    glow = own.z * strength;

    // Grid units to the item's pixels.
    float scroll = time * speed;
    vec2 fromBottomLeft = vec2(corner.x / (aspect() * density) - offset.x, (corner.y - scroll) / density - offset.y);
    vec2 uv = vec2(fromBottomLeft.x, 1.0 - fromBottomLeft.y);
    fromTop = uv.y;
    gl_Position = qt_Matrix * vec4(uv * resolution, 0.0, 1.0);
}
