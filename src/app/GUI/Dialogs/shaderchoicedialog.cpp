/*
 * Shows one button for each candidate shader effect, labelled with its path. Pressing one stores
 * that candidate and accepts the dialog; leaving it any other way keeps the choice null.
 */
#include "shaderchoicedialog.h"

#include "GUI/buttonslist.h"
#include "ShaderEffects/shadereffectcreator.h"
#include "sizesetter.h"

#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

ShaderChoiceDialog::ShaderChoiceDialog(
    const QString& name, const QList<std::shared_ptr<ShaderEffectCreator>>& candidates,
    QWidget* const parent)
    : QDialog(parent)
{
    const auto layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel("Missing Shader Effect '" + name + "'.\nSelect compatible replacement.", this));
    kSizesUI::widget.addSpacing(layout);
    // The lambdas hold copies, as a button is pressed long after the constructor's arguments are
    // gone.
    const auto generator = [this, candidates](const int i) {
        const auto candidate = candidates.at(i);
        return std::make_pair(sShownPath(candidate->fGrePath),
                              std::function<void()>([this, candidate]() {
                                  mCreator = candidate;
                                  accept();
                              }));
    };
    layout->addWidget(new ButtonsList(generator, candidates.count(), this));
}

QString ShaderChoiceDialog::sShownPath(const QString& path)
{
    const QString home = QDir::homePath();
    // With a home of /home/me, the path /home/me/fx/blur.gre is shown as ~/fx/blur.gre.
    if (path.startsWith(home))
        return "~" + path.mid(home.length());
    return path;
}
