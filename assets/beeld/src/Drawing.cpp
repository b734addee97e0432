/*
 * Turns the bytes of an SVG drawing into checked, reduced SVG text, or throws Refused with the
 * reason. prepareDrawing parses the XML, takes the source comment, lets Checker walk and edit the
 * tree, reads the viewBox, applies the options in the order given and writes the same document out
 * again. The DOM elements handed around are handles on one shared tree, so an edit made in a
 * helper shows in the result. The check comes before the options because it unfolds style into
 * plain attributes, which is where recolour looks for colours.
 */
#include "Drawing.h"

#include "Refused.h"

#include <QDomDocument>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace beeld {

namespace {

const QString kSvgNamespace = QStringLiteral("http://www.w3.org/2000/svg");
const QString kStyleSheet = QStringLiteral(" (see assets/beeld/STYLE.md)");

// How a paint attribute may be written.
const QRegularExpression kColour(QStringLiteral("^#[0-9a-fA-F]{6}$"));
// Unsigned, with an optional fraction and px: "2", ".5" and "1.5px" match, while "-1", "2.", "1e3"
// and "50%" do not.
const QRegularExpression kNumber(QStringLiteral("^[0-9]*\\.?[0-9]+(px)?$"));

const QSet<QString> kPaintAttributes = {"fill", "stroke", "stroke-width", "fill-rule", "vector-effect",
                                        "stroke-linecap", "stroke-linejoin", "stroke-miterlimit"};

// Attributes that drawing programs write with their default value: accepted with that value
// only, and then dropped, since they change nothing.
const QHash<QString, QString> kDefaultsOnly = {{"opacity", "1"},          {"fill-opacity", "1"},
                                                {"stroke-opacity", "1"},   {"stroke-dasharray", "none"},
                                                {"display", "inline"},     {"visibility", "visible"}};

// The keys are also the list of elements that may stay in a drawing, so g needs its entry although
// it has no attributes of its own. Paint attributes, id and transform are accepted in
// Checker::check and are not repeated here.
const QHash<QString, QSet<QString>> kShapeAttributes = {
    {"svg", {"viewBox", "width", "height", "version", "baseProfile", "x", "y", "overflow", "enable-background"}},
    {"g", {}},
    {"path", {"d"}},
    {"rect", {"x", "y", "width", "height", "rx", "ry"}},
    {"circle", {"cx", "cy", "r"}},
    {"ellipse", {"cx", "cy", "rx", "ry"}},
    {"polygon", {"points"}},
    {"polyline", {"points"}},
    {"line", {"x1", "y1", "x2", "y2"}},
};

// Elements that draw nothing and are dropped with all they hold.
const QSet<QString> kSilentElements = {"title", "desc", "metadata"};

// Chooses only the wording of a refusal; the decision has been made by the caller. A new element
// therefore has to be allowed in kShapeAttributes, not here.
QString whyNotElement(const QString& tag)
{
    if (tag.endsWith(QLatin1String("Gradient")) || tag == QLatin1String("stop"))
        return QStringLiteral("gradients are not allowed; shade with two or three flat bands");
    if (tag == QLatin1String("text") || tag == QLatin1String("tspan") || tag == QLatin1String("textPath"))
        return QStringLiteral("text is not allowed; draw letters as paths");
    if (tag == QLatin1String("image"))
        return QStringLiteral("embedded images are not allowed; the drawings are vectors only");
    if (tag == QLatin1String("filter") || tag.startsWith(QLatin1String("fe")))
        return QStringLiteral("filters are not allowed");
    if (tag == QLatin1String("clipPath") || tag == QLatin1String("mask"))
        return QStringLiteral("clip paths and masks are not allowed");
    return QStringLiteral("not in the drawings' subset of SVG");
}

QString whyNotAttribute(const QString& attribute)
{
    if (attribute == QLatin1String("display") || attribute == QLatin1String("visibility"))
        return QStringLiteral("hidden parts are not allowed; leave them out, or give them an id and use without=");
    if (attribute == QLatin1String("stroke-dasharray"))
        return QStringLiteral("dashes are not allowed");
    if (attribute.contains(QLatin1String("opacity")))
        return QStringLiteral("opacity is not allowed; every colour is flat and opaque");
    if (attribute == QLatin1String("filter"))
        return QStringLiteral("filters are not allowed");
    if (attribute == QLatin1String("clip-path") || attribute == QLatin1String("mask"))
        return QStringLiteral("clip paths and masks are not allowed");
    return QStringLiteral("not in the drawings' subset of SVG");
}

// A default of 1 is compared as a number, so "1.0" passes for opacity as well as "1"; text that is
// no number leaves ok false and fails. The other defaults must match letter for letter.
bool isDefault(const QString& attribute, const QString& value)
{
    const QString wanted = kDefaultsOnly.value(attribute);
    bool ok = false;
    if (wanted == QLatin1String("1"))
        return value.toDouble(&ok) == 1.0 && ok;
    return value == wanted;
}

class Checker {
public:
    explicit Checker(const QString& name) : name_(name) {}

    [[noreturn]] void fail(const QDomNode& at, const QString& what) const
    {
        // The message and the suffix go in through one arg call, so a % sequence in a value quoted
        // from the drawing is not taken for a placeholder.
        throw Refused(QStringLiteral("%1:%2: %3%4").arg(name_).arg(at.lineNumber()).arg(what, kStyleSheet));
    }

    // Returns only for an accepted value, as refuse ends in a throw. Colours have a single
    // notation, six hex digits, so "#f00" and "red" are refused; recolour relies on this when it
    // compares colours as text.
    void checkPaint(const QDomElement& e, const QString& attribute, const QString& value) const
    {
        const auto refuse = [&](const QString& why) {
            fail(e, QStringLiteral("<%1 %2=\"%3\">: %4").arg(e.localName(), attribute, value, why));
        };
        if (attribute == QLatin1String("fill") || attribute == QLatin1String("stroke")) {
            // Tested ahead of the colour pattern, which would refuse url( too, but with a message
            // that does not mention gradients.
            if (value.startsWith(QLatin1String("url(")))
                refuse(QStringLiteral("gradients and patterns are not allowed; use one flat colour"));
            if (value != QLatin1String("none") && !kColour.match(value).hasMatch())
                refuse(QStringLiteral("write colours as #rrggbb or none"));
        } else if (attribute == QLatin1String("fill-rule")) {
            if (value != QLatin1String("nonzero") && value != QLatin1String("evenodd"))
                refuse(QStringLiteral("nonzero or evenodd"));
        } else if (attribute == QLatin1String("vector-effect")) {
            if (value != QLatin1String("non-scaling-stroke") && value != QLatin1String("none"))
                refuse(QStringLiteral("non-scaling-stroke or none"));
        } else if (attribute == QLatin1String("stroke-linecap")) {
            if (value != QLatin1String("butt") && value != QLatin1String("round") && value != QLatin1String("square"))
                refuse(QStringLiteral("butt, round or square"));
        } else if (attribute == QLatin1String("stroke-linejoin")) {
            if (value != QLatin1String("miter") && value != QLatin1String("round") && value != QLatin1String("bevel"))
                refuse(QStringLiteral("miter, round or bevel"));
        } else if (!kNumber.match(value).hasMatch()) {
            refuse(QStringLiteral("a plain number"));
        }
    }

    // style="fill:#ff0000;stroke:none" becomes the attributes it stands for.
    void unfoldStyle(QDomElement& e) const
    {
        const QString style = e.attribute(QStringLiteral("style"));
        // The attribute has to go, because the loop in check knows no style attribute and would
        // refuse it.
        e.removeAttribute(QStringLiteral("style"));
        for (const QString& declaration : style.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // Without a colon the index is -1 and left(-1) gives the whole text, so a stray word
            // such as "fill" still arrives as a property and is refused by the colon test below.
            // Blank text between two semicolons is skipped.
            const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
            const QString property = declaration.left(colon).trimmed();
            const QString value = declaration.mid(colon + 1).trimmed();
            if (property.isEmpty())
                continue;
            if (colon < 0 || (!kPaintAttributes.contains(property) && !kDefaultsOnly.contains(property)))
                fail(e, QStringLiteral("<%1 style=\"...%2...\">: %3").arg(e.localName(), property, whyNotAttribute(property)));
            // Overwrites an attribute of the same name, as style outranks presentation attributes
            // in SVG; of two declarations of one property the last wins. The value itself is
            // judged afterwards in check, together with the attributes that were written out.
            e.setAttribute(property, value);
        }
    }

    // Checks an element and what it holds; removes what draws nothing.
    void check(QDomElement e) const
    {
        // An element without a namespace counts as SVG, so a file that declares no xmlns is
        // accepted. Elements of another namespace, such as an editor's own settings, are removed
        // with their content.
        const bool svgElement = e.namespaceURI().isEmpty() || e.namespaceURI() == kSvgNamespace;
        const QString tag = e.localName().isEmpty() ? e.tagName() : e.localName();
        if (!svgElement || kSilentElements.contains(tag)) {
            e.parentNode().removeChild(e);
            return;
        }
        // A defs element is removed at the end, but its content is checked first: a gradient
        // inside it is refused even when no shape refers to it.
        const bool isDefs = tag == QLatin1String("defs");
        if (tag == QLatin1String("svg") && !e.parentNode().isDocument())
            fail(e, QStringLiteral("<svg> inside the drawing: %1").arg(whyNotElement(tag)));
        if (!isDefs && !kShapeAttributes.contains(tag))
            fail(e, QStringLiteral("<%1>: %2").arg(tag, whyNotElement(tag)));

        if (e.hasAttribute(QStringLiteral("style")))
            unfoldStyle(e);
        const QDomNamedNodeMap attributes = e.attributes();
        // Names are collected and removed after the loop, since the attribute map is live and a
        // removal would disturb the positions that item(i) counts.
        QStringList dropped;
        for (int i = 0; i < attributes.count(); ++i) {
            const QDomAttr a = attributes.item(i).toAttr();
            // Attributes set by unfoldStyle were made without a namespace and have no local name,
            // so the plain name stands in.
            const QString attribute = a.localName().isEmpty() ? a.name() : a.localName();
            const QString ns = a.namespaceURI();
            if (!ns.isEmpty() && ns != kSvgNamespace) {
                dropped << a.name();   // inkscape:label, sodipodi:nodetypes, xml:space: no drawing
                continue;
            }
            // The id has to survive the check because the without option finds its element by it.
            if (attribute == QLatin1String("id") || attribute == QLatin1String("xmlns") || a.name().startsWith(QLatin1String("xmlns:")))
                continue;
            if (kPaintAttributes.contains(attribute)) {
                checkPaint(e, attribute, a.value());
                continue;
            }
            if (kDefaultsOnly.contains(attribute)) {
                if (!isDefault(attribute, a.value().trimmed()))
                    fail(e, QStringLiteral("<%1 %2=\"%3\">: %4").arg(tag, attribute, a.value(), whyNotAttribute(attribute)));
                dropped << a.name();
                continue;
            }
            if (attribute == QLatin1String("transform") && tag != QLatin1String("svg"))
                continue;
            // The set belongs to the element at hand: r is accepted on a circle and refused on a
            // rect.
            if (!kShapeAttributes.value(tag).contains(attribute))
                fail(e, QStringLiteral("<%1 %2>: %3").arg(tag, attribute, whyNotAttribute(attribute)));
        }
        for (const QString& name : dropped)
            e.removeAttribute(name);

        for (QDomElement child = e.firstChildElement(); !child.isNull();) {
            // Fetched before the call, because check may remove the child, and a removed node no
            // longer leads to its sibling.
            const QDomElement next = child.nextSiblingElement();
            check(child);
            child = next;
        }
        if (isDefs)  // nothing in it is used: <use> is not part of the subset
            e.parentNode().removeChild(e);
    }

private:
    QString name_;
};

// Namespace processing is switched on in both branches; the localName and namespaceURI tests of
// the check depend on it. The branches differ only in how Qt reports an error and give the same
// message.
QDomDocument parse(const QString& name, const QByteArray& bytes)
{
    QDomDocument doc;
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    const QDomDocument::ParseResult result = doc.setContent(bytes, QDomDocument::ParseOption::UseNamespaceProcessing);
    if (!result)
        throw Refused(QStringLiteral("%1:%2:%3: not well-formed XML: %4")
                          .arg(name).arg(result.errorLine).arg(result.errorColumn).arg(result.errorMessage));
#else
    QString error;
    int line = 0;
    int column = 0;
    if (!doc.setContent(bytes, true, &error, &line, &column))
        throw Refused(QStringLiteral("%1:%2:%3: not well-formed XML: %4").arg(name).arg(line).arg(column).arg(error));
#endif
    return doc;
}

QString sourceComment(const QString& name, const QDomDocument& doc)
{
    // Only the XML declaration, other processing instructions and the doctype may come before the
    // source comment. The first node of another kind settles the matter, so a different comment in
    // front of it, or a source comment after the root element, leads to the refusal.
    for (QDomNode n = doc.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isProcessingInstruction() || n.isDocumentType())
            continue;
        if (n.isComment()) {
            const QString text = n.toComment().data().trimmed();
            if (text.startsWith(QLatin1String("source:")) && !text.mid(7).trimmed().isEmpty())
                return text.mid(7).trimmed();
        }
        break;
    }
    throw Refused(name + QStringLiteral(": the drawing must begin with a comment <!-- source: ... --> that names where it "
                                        "comes from (drawn for this program, or the openclipart file it adapts)") +
                  kStyleSheet);
}

QRectF viewBoxOf(const QString& name, const QDomElement& root)
{
    const QStringList parts =
        root.attribute(QStringLiteral("viewBox")).split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
    QList<double> numbers;
    for (const QString& p : parts) {
        bool ok = false;
        // A part that is no number is stored as 0 and ends the loop. "0 0 x 32" thus stops at
        // three numbers, and "0 0 32 x" has four with a height of 0; the test below refuses both.
        // Commas and spaces both separate, so "0,0,32,32" is fine.
        numbers << p.toDouble(&ok);
        if (!ok)
            break;
    }
    if (numbers.size() != 4 || numbers[2] <= 0 || numbers[3] <= 0)
        throw Refused(name + QStringLiteral(": the <svg> element needs a viewBox of four numbers, x y width height") + kStyleSheet);
    return {numbers[0], numbers[1], numbers[2], numbers[3]};
}

void recolour(const QString& name, QDomElement root, const QString& option)
{
    const QStringList colours = option.mid(int(qstrlen("recolour="))).split(QLatin1Char(':'));
    if (colours.size() != 2 || !kColour.match(colours[0]).hasMatch() || !kColour.match(colours[1]).hasMatch())
        throw Refused(QStringLiteral("%1: option '%2' must read recolour=#rrggbb:#rrggbb").arg(name, option));
    // Lower case on both sides makes the comparison ignore case; the new colour is written just as
    // the option spells it.
    const QString from = colours[0].toLower();
    int replaced = 0;
    // Fill is black where nothing says otherwise.
    if (from == QLatin1String("#000000") && !root.hasAttribute(QStringLiteral("fill"))) {
        // Shapes that set no fill inherit this one, so a single attribute on the root recolours
        // all the black that was never written down.
        root.setAttribute(QStringLiteral("fill"), colours[1]);
        ++replaced;
    }
    QList<QDomElement> todo{root};
    while (!todo.isEmpty()) {
        QDomElement e = todo.takeLast();
        for (const char* attribute : {"fill", "stroke"}) {
            if (e.attribute(QLatin1String(attribute)).toLower() == from) {
                e.setAttribute(QLatin1String(attribute), colours[1]);
                ++replaced;
            }
        }
        for (QDomElement child = e.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            todo << child;
    }
    // A colour that occurs nowhere is an error, so a mistyped option does not quietly produce the
    // unchanged picture.
    if (replaced == 0)
        throw Refused(QStringLiteral("%1: option '%2' finds no %3 in the drawing").arg(name, option, from));
}

// Searches depth first in document order, starting with e itself, and returns the first match, or
// a null element when there is none.
QDomElement elementById(const QDomElement& e, const QString& id)
{
    if (e.attribute(QStringLiteral("id")) == id)
        return e;
    for (QDomElement child = e.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        if (const QDomElement found = elementById(child, id); !found.isNull())
            return found;
    return {};
}

} // namespace

// The XML must be well-formed, but the elements and attributes are not checked here.
QString provenanceOf(const QString& name, const QByteArray& bytes)
{
    return sourceComment(name, parse(name, bytes));
}

Drawing prepareDrawing(const QString& name, const QByteArray& bytes, const QStringList& options)
{
    QDomDocument doc = parse(name, bytes);
    Drawing drawing;
    drawing.name = name;
    drawing.provenance = sourceComment(name, doc);

    QDomElement root = doc.documentElement();
    if (root.localName() != QLatin1String("svg"))
        throw Refused(name + QStringLiteral(": the root element is <") + root.tagName() + QStringLiteral(">, not <svg>"));
    // By the time the options run, the content of defs, title, desc and metadata is gone, so
    // without= cannot name an element inside them.
    Checker(name).check(root);
    drawing.viewBox = viewBoxOf(name, root);

    // Each option works on the result of the one before. With recolour=#000000:#ff0000 followed by
    // recolour=#ff0000:#00ff00, the parts that were black and those that were red all end up
    // green.
    for (const QString& option : options) {
        if (option.startsWith(QLatin1String("recolour="))) {
            recolour(name, root, option);
        } else if (option.startsWith(QLatin1String("without="))) {
            const QString id = option.mid(int(qstrlen("without=")));
            QDomElement part = elementById(root, id);
            // The root is refused as well, since removing it would leave no drawing.
            if (part.isNull() || part == root)
                throw Refused(QStringLiteral("%1: option '%2' finds no element with id \"%3\"").arg(name, option, id));
            part.parentNode().removeChild(part);
        } else {
            throw Refused(QStringLiteral("%1: unknown option '%2' (recolour=#rrggbb:#rrggbb or without=<id>)").arg(name, option));
        }
    }
    drawing.svg = doc.toByteArray(1);
    return drawing;
}

} // namespace beeld
