/*
 * Keeps three combo boxes in step and reports what the user picks. A new family refills the
 * styles, whose change refills the sizes; these refills run with mBlock raised, so the
 * intermediate texts stay silent and a single fontFamilyAndStyleChanged follows once the lists are
 * settled. setDisplayedSettings goes through the same refills but holds mBlock raised throughout,
 * so it emits nothing. The alignment buttons keep no state and do not look at mBlock.
 */
#include "fontswidget.h"

#include "GUI/actionbutton.h"
#include "GUI/editablecombobox.h"
#include "GUI/kkeyfilter.h"
#include "sizesetter.h"
#include "skia/skqtconversions.h"

#include <QCoreApplication>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScopedValueRollback>

namespace {

// Translates in the context of Qt's own font database, so that the result can match the entries of
// the style combo. The limits are inclusive upper bounds: 599 gives "Medium", 600 "Demi Bold" and
// 700 "Bold".
QString weightName(const unsigned weight)
{
    const auto tr = [](const char* text, const char* disambiguation = nullptr) {
        return QCoreApplication::translate("QFontDatabase", text, disambiguation);
    };
    if (weight <= 100)
        return tr("Thin");
    if (weight <= 200)
        return tr("Extra Light");
    if (weight <= 300)
        return tr("Light");
    // Weights from 301 to 499 get no name; sStyleName turns that into "Regular" or a bare slant
    // name.
    if (weight <= 499)
        return QString();
    if (weight <= 599)
        return tr("Medium", "The Medium font weight");
    if (weight <= 699)
        return tr("Demi Bold");
    if (weight <= 799)
        return tr("Bold");
    if (weight <= 899)
        return tr("Extra Bold");
    return tr("Black");
}

} // namespace

FontsWidget::FontsWidget(QWidget* const parent)
    : QWidget(parent), mMainLayout(new QHBoxLayout), mFamilyCombo(new QComboBox(this)),
      mStyleCombo(new QComboBox(this)), mSizeCombo(new EditableComboBox(this))
{
    mFamilyCombo->setFocusPolicy(Qt::NoFocus);
    mStyleCombo->setFocusPolicy(Qt::NoFocus);
    // Narrows the StrongFocus that EditableComboBox sets to clicks.
    mSizeCombo->setFocusPolicy(Qt::ClickFocus);
    // The default completer would extend a typed 1 to a listed size such as 10, and that text
    // would be emitted as the size.
    mSizeCombo->setCompleter(nullptr);
    mSizeCombo->setMinimumContentsLength(3);
    if (kKeyFilter* const filter = kKeyFilter::sNumberFilter())
        mSizeCombo->installEventFilter(filter);
    mSizeCombo->setValidator(new QDoubleValidator(1, 999, 2, mSizeCombo));
    // Enter keeps the typed size in the field instead of adding it to the list
    mSizeCombo->setInsertPolicy(QComboBox::NoInsert);

    // Filled before the connections are made, so no slot runs yet; the updateStyles call at the
    // end does the first fill.
    mFamilyCombo->addItems(mFontDatabase.families());

    connect(mFamilyCombo, &QComboBox::currentTextChanged, this, [this]() {
        updateStyles();
        emitFamilyAndStyleChanged();
    });
    connect(mStyleCombo, &QComboBox::currentTextChanged, this, [this]() {
        updateSizes();
        emitFamilyAndStyleChanged();
    });
    connect(mSizeCombo, &QComboBox::currentTextChanged, this, &FontsWidget::emitSizeChanged);

    mMainLayout->setSpacing(kSizesUI::widget.get());
    mMainLayout->setContentsMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
    mMainLayout->addWidget(mFamilyCombo);
    mMainLayout->addWidget(mStyleCombo);
    mMainLayout->addWidget(mSizeCombo);
    mMainLayout->addLayout(alignmentButtons());
    setLayout(mMainLayout);

    // Needs the connections above: filling the styles fires the style combo's signal, and that in
    // turn fills the sizes.
    updateStyles();
    emitFamilyAndStyleChanged();
}

QHBoxLayout* FontsWidget::alignmentButtons()
{
    const auto layout = new QHBoxLayout;
    layout->setSpacing(kSizesUI::widget.get() / 5);
    layout->setContentsMargins(0, 0, 0, 0);
    // The signal comes in as a member pointer, so one lambda serves the horizontal and the
    // vertical buttons.
    const auto add = [this, layout](const QString& icon, const QString& toolTip,
                                    void (FontsWidget::*signal)(Qt::Alignment),
                                    const Qt::Alignment alignment) {
        const auto button = new ActionButton("toolbarButtons/" + icon, toolTip, this);
        connect(button, &ButtonBase::pressed, this,
                [this, signal, alignment]() { emit(this->*signal)(alignment); });
        layout->addWidget(button);
    };
    // both centre buttons send the horizontal and vertical centre flags together
    add("alignLeft.png", "Align Text Left", &FontsWidget::textAlignmentChanged, Qt::AlignLeft);
    add("alignCenter.png", "Align Text Center", &FontsWidget::textAlignmentChanged,
        Qt::AlignCenter);
    add("alignRight.png", "Align Text Right", &FontsWidget::textAlignmentChanged, Qt::AlignRight);
    kSizesUI::widget.addSpacing(layout);
    add("alignTop.png", "Align Text Top", &FontsWidget::textVAlignmentChanged, Qt::AlignTop);
    add("alignVCenter.png", "Align Text Center", &FontsWidget::textVAlignmentChanged,
        Qt::AlignCenter);
    add("alignBottom.png", "Align Text Bottom", &FontsWidget::textVAlignmentChanged,
        Qt::AlignBottom);
    return layout;
}

void FontsWidget::updateStyles()
{
    // A counter and not a flag, since updateSizes nests inside this call; each rollback restores
    // the value it found.
    QScopedValueRollback<int> block(mBlock, mBlock + 1);
    // Read before clear empties the combo. A style that the new family also has stays selected;
    // otherwise the first one in the list does.
    const QString style = mStyleCombo->currentText();
    mStyleCombo->clear();
    const QStringList styles = mFontDatabase.styles(mFamilyCombo->currentText());
    mStyleCombo->addItems(styles);
    if (styles.contains(style))
        mStyleCombo->setCurrentText(style);
}

void FontsWidget::updateSizes()
{
    QScopedValueRollback<int> block(mBlock, mBlock + 1);
    const QString size = mSizeCombo->currentText();
    mSizeCombo->clear();
    QList<int> sizes =
        mFontDatabase.smoothSizes(mFamilyCombo->currentText(), mStyleCombo->currentText());
    if (sizes.isEmpty())
        sizes = QFontDatabase::standardSizes();
    for (const int s : sizes)
        mSizeCombo->addItem(QString::number(s));
    if (size.isEmpty()) {
        mSizeCombo->setCurrentIndex(0);
        return;
    }
    // A size missing from the new list, say 13, stays in the field as typed text, so changing the
    // font does not change the size.
    const int index = mSizeCombo->findText(size, Qt::MatchExactly);
    if (index != -1)
        mSizeCombo->setCurrentIndex(index);
    else
        mSizeCombo->setEditText(size);
}

void FontsWidget::emitFamilyAndStyleChanged()
{
    if (mBlock > 0)
        return;
    const QString family = mFamilyCombo->currentText();
    const QString styleName = mStyleCombo->currentText();
    kFontStyle style;
    style.weight =
        qBound(0, QFontWeightToSkFontWeight(mFontDatabase.weight(family, styleName)), 1000);
    style.width = 5;
    // The size of 10 has no bearing on the result, since only the font's slant is read.
    style.slant = qBound(0, toSkSlant(mFontDatabase.font(family, styleName, 10).style()), 2);
    emit fontFamilyAndStyleChanged(family, style);
}

void FontsWidget::emitSizeChanged()
{
    if (mBlock > 0)
        return;
    bool ok = false;
    const qreal size = mSizeCombo->currentText().toDouble(&ok);
    // an empty or half-typed field names no size; text boxes keep theirs
    if (!ok || size <= 0)
        return;
    emit fontSizeChanged(size);
}

// Weight 700 with italic gives "Bold Italic". Weight 400 with italic gives " Italic", which
// simplified() trims to "Italic"; weight 400 without a slant leaves the name empty and so gives
// "Regular".
QString FontsWidget::sStyleName(const kFontStyle& style)
{
    QString name = weightName(unsigned(style.weight) & 0xFFFF);
    if (style.slant == kFontStyle::italic)
        name += " Italic";
    else if (style.slant == kFontStyle::oblique)
        name += " Oblique";
    name = name.simplified();
    return name.isEmpty() ? QString("Regular") : name;
}

void FontsWidget::setDisplayedSettings(const QString& family, const kFontStyle& style,
                                       const float size)
{
    QScopedValueRollback<int> block(mBlock, mBlock + 1);
    // The order matters: a new family refills styles and sizes, and a new style refills the sizes,
    // so each value must be chosen after the refills it depends on. A style name that is not
    // listed leaves the selection as it is.
    mFamilyCombo->setCurrentText(family);
    const QString styleName = sStyleName(style);
    const int styleIndex = mStyleCombo->findText(styleName, Qt::MatchExactly);
    if (styleIndex != -1)
        mStyleCombo->setCurrentIndex(styleIndex);
    // Written in the shortest form to match the list entries: 12.0 becomes "12", while 12.5
    // matches no whole number and goes in as edit text.
    const QString sizeText = QString::number(double(size), 'g', 6);
    const int sizeIndex = mSizeCombo->findText(sizeText, Qt::MatchExactly);
    if (sizeIndex != -1)
        mSizeCombo->setCurrentIndex(sizeIndex);
    else
        mSizeCombo->setEditText(sizeText);
}
