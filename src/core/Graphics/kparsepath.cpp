/*
 * Turns SVG path data into a kPath. FromSVGString loops over the text, taking a command letter or
 * repeating the last command when a number comes next, and fetches the arguments through Reader,
 * which also skips separators. Relative coordinates are made absolute before they reach the path,
 * smooth curves reflect the control point kept from the previous command, and arcTo turns arcs
 * into cubics. The path is built in a local and swapped into the result at the end, so a failed
 * parse leaves the caller's path as it was.
 */
#include "kparsepath.h"

#include "kpath.h"

#include <QtMath>

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

// A cursor over the text that reads the grammar's tokens.
class Reader
{
public:
    // Keeps pointers into the text, so the byte array must outlive the reader. mEnd is computed
    // from mAt, which works because mAt is declared first.
    explicit Reader(const QByteArray& text) : mAt(text.constData()), mEnd(mAt + text.size()) {}

    void skipSpaces()
    {
        while (mAt < mEnd && isSpace(*mAt))
            mAt++;
    }
    // spaces, then at most one comma and the spaces after it
    void skipSeparator()
    {
        skipSpaces();
        // A second comma stays in place and makes the next read fail, so "L1,,2" is rejected.
        if (mAt < mEnd && *mAt == ',') {
            mAt++;
            skipSpaces();
        }
    }
    bool atEnd() const { return mAt >= mEnd; }
    char peek() const { return mAt < mEnd ? *mAt : '\0'; }
    // Does no bounds check; callers test atEnd() first.
    char take() { return *mAt++; }
    // Looks at one character only, so a lone "-" passes here and is turned down by number(). At
    // the end of the text peek() gives '\0', which is no number.
    bool startsNumber() const
    {
        const char c = peek();
        return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
    }

    // The token's value as strtod gives it. A token of at most 15 digits and no exponent
    // is its digits, a whole number below 2^53, over a power of ten, both exact: their
    // quotient is the correctly rounded value, as strtod's.
    static double toDouble(const char* const start, const char* const end)
    {
        constexpr int maxDigits = 15;
        static constexpr double powers[maxDigits + 1] = {
            1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        qint64 digits = 0;
        int count = 0;
        // Digits seen after the point, or -1 before any point. "-12.5" collects digits = 125 and
        // fraction = 1, giving 125 / 10 and then the sign.
        int fraction = -1;
        bool negative = false;
        for (const char* p = start; p < end; p++) {
            const char c = *p;
            if (c == '-') {
                negative = true;
            } else if (c == '.') {
                fraction = 0;
            } else if (isDigit(c)) {
                // Leading zeros count too, which keeps fraction within the table. The fallback
                // copies the token because strtod needs a terminated string and the token may end
                // in the middle of the text.
                if (++count > maxDigits)
                    return std::strtod(QByteArray(start, int(end - start)).constData(), nullptr);
                digits = digits * 10 + (c - '0');
                if (fraction >= 0)
                    fraction++;
            } else if (c != '+') {
                // an exponent
                return std::strtod(QByteArray(start, int(end - start)).constData(), nullptr);
            }
        }
        const double magnitude = double(digits) / powers[qMax(0, fraction)];
        return negative ? -magnitude : magnitude;
    }

    // Reads one number and the separator after it. A token ends where the grammar ends it, so
    // "10-20" gives 10 and -20, and "1.5.5" gives 1.5 and .5. On failure value is unchanged and
    // the cursor has moved past leading spaces only.
    bool number(float& value)
    {
        skipSpaces();
        const char* const start = mAt;
        const char* p = mAt;
        if (p < mEnd && (*p == '-' || *p == '+'))
            p++;
        const char* const digits = p;
        while (p < mEnd && isDigit(*p))
            p++;
        // Digits on one side of the point are enough: "5." and ".5" pass, "." does not.
        bool any = p > digits;
        if (p < mEnd && *p == '.') {
            const char* const fraction = ++p;
            while (p < mEnd && isDigit(*p))
                p++;
            any |= p > fraction;
        }
        if (!any)
            return false;
        if (p < mEnd && (*p == 'e' || *p == 'E')) {
            const char* q = p + 1;
            if (q < mEnd && (*q == '-' || *q == '+'))
                q++;
            const char* const exponent = q;
            while (q < mEnd && isDigit(*q))
                q++;
            // An 'e' with no digits after it is not part of the number and stays in the text.
            if (q > exponent)
                p = q;
        }
        const double read = toDouble(start, p);
        // The limit lies just below the largest float, so the conversion below cannot overflow.
        if (!std::isfinite(read) || std::abs(read) > 3.4e38)
            return false;
        value = float(read);
        mAt = p;
        skipSeparator();
        return true;
    }

    // an arc flag is one character, so "1" "0" may stand without a separator
    bool flag(bool& value)
    {
        skipSpaces();
        if (mAt >= mEnd || (*mAt != '0' && *mAt != '1'))
            return false;
        // Takes exactly one character, where number() would take a whole run: after the rotation,
        // "0110 20" reads as the flags 0 and 1 and the point (10, 20).
        value = *mAt++ == '1';
        skipSeparator();
        return true;
    }

private:
    static bool isSpace(const char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
    }
    static bool isDigit(const char c) { return c >= '0' && c <= '9'; }

    const char* mAt;
    const char* const mEnd;
};

// Turns p about the origin, x axis towards y axis: with cosine 0 and sine 1, (1, 0) becomes (0,
// 1).
kPoint rotated(const kPoint& p, const double cosA, const double sinA)
{
    return kPoint(float(cosA * p.x - sinA * p.y), float(sinA * p.x + cosA * p.y));
}

// The elliptical arc from the current point to end as cubics, each spanning at most a
// quarter turn.
void arcTo(kPath& path, const kPoint& start, float rx, float ry, const float xAxisRotation,
           const bool largeArc, const bool sweep, const kPoint& end)
{
    // Coinciding ends fix no ellipse, so nothing is added to the path.
    if (start.x == end.x && start.y == end.y)
        return;
    rx = std::abs(rx);
    ry = std::abs(ry);
    if (rx == 0.f || ry == 0.f) {
        path.lineTo(end);
        return;
    }
    const double angle = qDegreesToRadians(double(xAxisRotation));
    const double cosA = std::cos(angle);
    const double sinA = std::sin(angle);
    // the midpoint form: the chord's half in the ellipse's own axes
    const double dx = (start.x - end.x) / 2.;
    const double dy = (start.y - end.y) / 2.;
    const double x1 = cosA * dx + sinA * dy;
    const double y1 = -sinA * dx + cosA * dy;
    double rxd = rx;
    double ryd = ry;
    // Above 1 means the chord is too long for the radii. From (0, 0) to (10, 0) with radii 2, x1
    // is -5 and lambda 25 / 4 = 6.25, so both radii grow by 2.5 to 5.
    const double lambda = (x1 * x1) / (rxd * rxd) + (y1 * y1) / (ryd * ryd);
    if (lambda > 1) {
        // radii too small to reach the end grow until they just do
        rxd *= std::sqrt(lambda);
        ryd *= std::sqrt(lambda);
    }
    const double num = rxd * rxd * ryd * ryd - rxd * rxd * y1 * y1 - ryd * ryd * x1 * x1;
    const double den = rxd * rxd * y1 * y1 + ryd * ryd * x1 * x1;
    // Rounding can push num just below zero when the radii barely reach; qMax keeps the square
    // root from giving NaN.
    double coef = den > 0 ? std::sqrt(qMax(0., num / den)) : 0;
    // Two centres fit, one on each side of the chord; the sign picks the one that agrees with both
    // flags.
    if (largeArc == sweep)
        coef = -coef;
    const double cx1 = coef * rxd * y1 / ryd;
    const double cy1 = -coef * ryd * x1 / rxd;
    const double cx = cosA * cx1 - sinA * cy1 + (start.x + end.x) / 2.;
    const double cy = sinA * cx1 + cosA * cy1 + (start.y + end.y) / 2.;

    const auto angleOf = [](const double ux, const double uy) { return std::atan2(uy, ux); };
    const double theta1 = angleOf((x1 - cx1) / rxd, (y1 - cy1) / ryd);
    // The difference of two atan2 results may run the wrong way round, so a full turn is added or
    // taken off to match sweep. For the half circle from (0, 0) to (10, 0) with radii 5 and sweep
    // set, it goes from -pi to pi.
    double delta = angleOf((-x1 - cx1) / rxd, (-y1 - cy1) / ryd) - theta1;
    if (sweep && delta < 0)
        delta += 2 * M_PI;
    else if (!sweep && delta > 0)
        delta -= 2 * M_PI;

    // The small subtraction keeps rounding from adding a segment when delta is a whole number of
    // quarters: pi gives 2 segments, not 3. At least one segment avoids a division by zero in
    // step.
    const int segments = qMax(1, int(std::ceil(std::abs(delta) / (M_PI / 2) - 1e-9)));
    const double step = delta / segments;
    // control arm of a cubic matching a circular arc of the step
    const double arm = 4. / 3. * std::tan(step / 4);
    double theta = theta1;
    // (ox, oy) on the unit circle, or off it along a tangent, mapped onto the ellipse
    const auto onEllipse = [&](const double ox, const double oy) {
        const kPoint p = rotated(kPoint(float(rxd * ox), float(ryd * oy)), cosA, sinA);
        return kPoint(float(cx + p.x), float(cy + p.y));
    };
    for (int i = 0; i < segments; i++) {
        const double next = theta + step;
        const double c0 = std::cos(theta), s0 = std::sin(theta);
        const double c1 = std::cos(next), s1 = std::sin(next);
        const kPoint ctrl1 = onEllipse(c0 - arm * s0, s0 + arm * c0);
        const kPoint ctrl2 = onEllipse(c1 + arm * s1, s1 - arm * c1);
        // The last cubic ends on the given point itself, so rounding leaves no gap before the next
        // command, which starts from there.
        const kPoint to = i == segments - 1 ? end : onEllipse(c1, s1);
        path.cubicTo(ctrl1, ctrl2, to);
        theta = next;
    }
}

// How many numbers one use of an uppercase command takes. Zero covers both Z and unknown letters,
// so numbers following a Z are rejected.
int argumentCount(const char command)
{
    switch (command) {
    case 'M':
    case 'L':
    case 'T':
        return 2;
    case 'H':
    case 'V':
        return 1;
    case 'C':
        return 6;
    case 'S':
    case 'Q':
        return 4;
    case 'A':
        return 7;
    default:
        return 0;
    }
}

} // namespace

// Returns false at the first error. Text that is empty or only spaces succeeds with an empty path.
// The result pointer must not be null.
bool kParsePath::FromSVGString(const QByteArray& text, kPath* const result)
{
    Reader reader(text);
    kPath path;
    kPoint current;
    kPoint contourStart;
    // the control point a smooth curve reflects; valid after a curve of its kind
    kPoint lastCtrl;
    char previous = '\0';
    char command = '\0';
    reader.skipSpaces();
    while (!reader.atEnd()) {
        if (!reader.startsNumber()) {
            command = reader.take();
            reader.skipSpaces();
        } else if (command == '\0' || argumentCount(char(std::toupper(command))) == 0) {
            // numbers with no command to repeat
            return false;
        }
        const bool relative = std::islower(static_cast<unsigned char>(command));
        const char upper = char(std::toupper(static_cast<unsigned char>(command)));
        // The first command has to be a move, absolute or relative.
        if (previous == '\0' && upper != 'M')
            return false;
        // A copy of the point before the command: the cases below may update current while at()
        // still measures relative points from the old one.
        const kPoint origin = relative ? current : kPoint();
        float v[6];
        // Six values are the most read here, for C. An arc reads its own seven, because its flags
        // are not ordinary numbers.
        const int count = upper == 'A' ? 0 : argumentCount(upper);
        for (int i = 0; i < count; i++) {
            if (!reader.number(v[i]))
                return false;
        }
        const auto at = [&origin](const float x, const float y) {
            return kPoint(origin.x + x, origin.y + y);
        };
        switch (upper) {
        case 'M':
            // Remembers where the contour begins, for Z to return to.
            current = contourStart = at(v[0], v[1]);
            path.moveTo(current);
            // further pairs are lines
            command = relative ? 'l' : 'L';
            break;
        case 'L':
            current = at(v[0], v[1]);
            path.lineTo(current);
            break;
        case 'H':
            current = kPoint(relative ? current.x + v[0] : v[0], current.y);
            path.lineTo(current);
            break;
        case 'V':
            current = kPoint(current.x, relative ? current.y + v[0] : v[0]);
            path.lineTo(current);
            break;
        case 'C':
            lastCtrl = at(v[2], v[3]);
            current = at(v[4], v[5]);
            path.cubicTo(at(v[0], v[1]), lastCtrl, current);
            break;
        case 'S': {
            // Only a preceding C or S leaves a cubic control point to reflect: with current at
            // (10, 10) and lastCtrl at (5, 10), the new one is (15, 10). After other commands the
            // curve starts with its control point on current.
            const bool smooth = previous == 'C' || previous == 'S';
            const kPoint ctrl1 =
                smooth ? kPoint(2 * current.x - lastCtrl.x, 2 * current.y - lastCtrl.y) : current;
            lastCtrl = at(v[0], v[1]);
            current = at(v[2], v[3]);
            path.cubicTo(ctrl1, lastCtrl, current);
            break;
        }
        case 'Q':
            lastCtrl = at(v[0], v[1]);
            current = at(v[2], v[3]);
            path.quadTo(lastCtrl, current);
            break;
        case 'T': {
            const bool smooth = previous == 'Q' || previous == 'T';
            // The reflected point is stored, so a run of T commands keeps alternating: after "Q5
            // 10 10 0", "T20 0" uses (15, -10) and a following "T30 0" uses (25, 10).
            lastCtrl =
                smooth ? kPoint(2 * current.x - lastCtrl.x, 2 * current.y - lastCtrl.y) : current;
            current = at(v[0], v[1]);
            path.quadTo(lastCtrl, current);
            break;
        }
        case 'A': {
            float radii[3];
            bool largeArc = false;
            bool sweep = false;
            float to[2];
            for (float& r : radii) {
                if (!reader.number(r))
                    return false;
            }
            if (!reader.flag(largeArc) || !reader.flag(sweep) || !reader.number(to[0]) ||
                !reader.number(to[1]))
                return false;
            const kPoint end = at(to[0], to[1]);
            arcTo(path, current, radii[0], radii[1], radii[2], largeArc, sweep, end);
            current = end;
            break;
        }
        case 'Z':
            path.close();
            // Closing returns to the start of the contour, so a relative command after Z counts
            // from there.
            current = contourStart;
            reader.skipSeparator();
            break;
        default:
            return false;
        }
        // Stores the letter that was drawn, not command, which a move has already changed to a
        // line.
        previous = upper;
    }
    result->swap(path);
    return true;
}
