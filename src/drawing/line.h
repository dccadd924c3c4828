#pragma once
// The vector line: up to 100 control points with a line type, colour, base width, head and tail
// taper, optional circular-array copies and the tiles laid along it. Lines are edited one at a time
// by the editor and turned into crack paths when finished.

#include "base/geometry.h"
#include "drawing/tile_poly.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class QPainter;

namespace tess {

struct Tcp200;
struct Tcp1k;
struct LineDrawContext;

inline constexpr int kMaxCtrlPoints = 100;   // control points a line accepts
inline constexpr int kCtrlPointSlots = 101;  // slots of the stored record (the last is never filled)
inline constexpr int kMaxLineTiles = 101;    // tile slots of a line
inline constexpr std::uint8_t kSmoothPointType = 0;
inline constexpr std::uint8_t kSharpPointType = 10; // the curve of a line is split at sharp points
inline constexpr std::int32_t kCircularArrayMode = 20; // the only array kind acted on

enum class TLineType : std::uint8_t {
    LTbSPLine = 0,  // B-spline through the control points
    LTpolyline = 1,
    LTtearer = 2,   // random crack walk; its control points carry their heading
    LTEllipse = 3,  // centre and one or two axis points
    LTSpRegion = 4, // closed B-spline region
    LTPolygon = 5,  // closed polyline
    LTpoint = 6,    // a single marked point
};

// A control point, or a smoothed point of a line's curve.
struct Tcpoint {
    TPointF P;                  // position, picture pixels
    float Width = 0.0f;         // stroke width in millimetres (smoothed points)
    float Angle = 0.0f;         // heading in radians (smoothed points, tearer control points)
    float Spare = 0.0f;
    std::uint8_t PointType = 0; // control points: kSmoothPointType or kSharpPointType
    std::uint8_t Pad[3] = {};   // kept so a stored record reads back byte for byte
};
static_assert(sizeof(Tcpoint) == 24);
static_assert(offsetof(Tcpoint, Width) == 8 && offsetof(Tcpoint, Angle) == 12 &&
              offsetof(Tcpoint, PointType) == 20);

// The stored core of a line; element files hold it byte for byte.
struct ToolineData {
    std::int32_t cpcount = 0;  // control points in use, 0..kMaxCtrlPoints
    Tcpoint CP[kCtrlPointSlots];
    AlphaColor Color = 0;     // stroke colour
    float BaseWidth = 0.0f;    // full stroke width, millimetres
    float HeadPct = 0.0f;      // head taper length as a fraction of the line length
    float TailPct = 0.0f;      // tail taper length as a fraction of the line length
};
static_assert(sizeof(ToolineData) == 2444);
static_assert(offsetof(ToolineData, CP) == 4 && offsetof(ToolineData, Color) == 2428 &&
              offsetof(ToolineData, BaseWidth) == 2432 && offsetof(ToolineData, HeadPct) == 2436 &&
              offsetof(ToolineData, TailPct) == 2440);

// Repeat settings. Only Amode (kCircularArrayMode), CA_Count (copies including the line itself)
// and CA_Step (degrees between copies) are acted on.
struct TarrayInfo {
    std::int32_t Amode = 0;
    TPointF CA_Center;
    std::int32_t CA_Count = 0;
    float CA_Step = 0.0f;
    float CA_StepRotate = 0.0f;
    float SA_CircleCount = 0.0f;
    float SA_RadiusIncPerCircle = 0.0f;
    float SA_StepLength = 0.0f;
    float SA_StepRotate = 0.0f;

    friend bool operator==(const TarrayInfo&, const TarrayInfo&) = default;
};

class Tooline {
public:
    // A zero-filled line, then clear().
    Tooline();

    // Empties the line for reuse: new, unselected, no control points, opaque black, width 1, no
    // tiles, not arrayed. Type, ID, taper fractions, array settings and length keep their values.
    void clear();
    // Copies what identifies and shapes the line (see line.cpp for the exact set); the measured
    // length and the editor's highlight and selection slots keep their own values.
    void assign(const Tooline& line);

    // Appends a control point with the low byte of pointtype as its type; ignored when full.
    void AddCtrlPoint(TPointF p, int pointtype);
    // Removes control point CPID; any index outside the line is ignored.
    void DeleteCtrlPoint(int CPID);
    // Lowest index of a control point closer than distance to p1 (strictly), or -1.
    int findCtrlPoint(TPointF p1, float distance) const;
    // Turns every control point about rcenter by angle radians (single precision).
    void rotate(TPointF rcenter, float angle);
    // Moves every control point by p.
    void Offset(TPointF p);
    // Length of the interpolating open curve through control points startid..endid, sampled at
    // 200 points; 0 for an empty line or a range outside the line.
    float GetParaLength(int startid, int endid) const;
    // Measures LineLength: the curve is split at sharp points and each piece measured on its own.
    void updatelength();

    // Samples control points startid..endid into 200 smoothed points with taper widths and
    // headings (smoothing.cpp). CurrentL is the length already covered before startid; FullHL and
    // FullTL are the head and tail lengths. A line with fewer than 3 control points, or a range
    // outside the line, leaves result untouched.
    void GetSmoothPoints(int startid, int endid, double CurrentL, double FullHL, double FullTL,
                         Tcp200& result) const;
    // The same at 1000 points of a never-closed curve; only an empty line (or a range outside the
    // line) leaves result untouched.
    void GetSmoothPoints1k(int startid, int endid, double CurrentL, double FullHL, double FullTL,
                           Tcp1k& result) const;

    // Draws the line by its type (stroke.cpp). The pen of cvs carries the stroke colour between
    // steps, as a canvas's stroke state does; ShowCP adds the control-point markers, ShowZ strokes
    // spline lines at their tapered widths, ShowDir adds heading ticks.
    void Draw(QPainter& cvs, TPointF PixelOffset, bool ShowCP, bool ShowZ, bool ShowDir,
              const LineDrawContext& context) const;
    // Strokes the control polygon, closed for LTPolygon, in the current pen colour.
    void drawpoly(QPainter& cvs, TPointF PixelOffset) const;
    // Strokes the flattened ellipse outline and writes its point count centred in (0,0)-(200,100).
    void DrawAsEllipse(QPainter& cvs, TPointF PixelOffset) const;
    // Strokes the 199 segments of smoothed points; ShowZ sets each segment's thickness from its
    // width at drawingPPI, ShowDir adds green heading ticks. The pen colour is restored afterwards.
    void DrawSmoothStroke(const Tcp200& points, QPainter& cvs, TPointF PixelOffset, bool ShowZ,
                          bool ShowDir, float drawingPPI) const;
    // The ellipse outline of this line (centre, axis point, optional through point).
    std::vector<TPointF> EllipseOutlinePoints() const;

    int Tilecount() const { return int(Tiles.size()); }
    // Appends a tile; false (and nothing changes) when all kMaxLineTiles slots are used.
    bool AddTile(const TtilePoly& tile);

    bool IsNew = true;        // not yet stored in a painting
    std::int32_t ID = 0;      // index in its painting or element
    TLineType LineType = TLineType::LTbSPLine;
    ToolineData data;
    float LineLength = 0.0f;  // pixels, set by updatelength
    bool IsArrayed = false;   // draw and convert with the array copies
    TarrayInfo Ainfo;
    bool Highlighted = false;
    std::int32_t HighlightCPID = 0;
    bool Selected = false;    // drawn in kSelectedLineColor, skipped by FindLine
    std::int32_t SelectedCPID = 0;
    std::int32_t DraggingCPID = 0;
    TPointF DragOffset;
    AlphaColor Color = 0;    // not used: the stroke colour is data.Color
    std::int32_t Dash = 0;
    // Tiles laid along the line, at most kMaxLineTiles. Held by count rather than as fixed slots
    // so that a painting of many lines does not carry 80 kB of empty tile slots per line.
    std::vector<TtilePoly> Tiles;
};

} // namespace tess
