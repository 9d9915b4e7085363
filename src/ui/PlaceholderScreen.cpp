#include "ui/PlaceholderScreen.h"

#include "network/NetworkManager.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

PlaceholderScreen::PlaceholderScreen(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("PlaceholderScreen"));

    auto* layout = new QVBoxLayout(this);
    layout->addStretch(2);

    auto* title = new QLabel(QStringLiteral("Kelvora"), this);
    title->setObjectName(QStringLiteral("Title"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: white; font-size: 72px; font-weight: 800;"));
    layout->addWidget(title);

    auto* subtitle = new QLabel(QStringLiteral("Kar topu savaşı ❄️ Snowball battle"), this);
    subtitle->setObjectName(QStringLiteral("Subtitle"));
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setStyleSheet(QStringLiteral("color: #e6f3ff; font-size: 24px;"));
    layout->addWidget(subtitle);

    _server_label = new QLabel(this);
    _server_label->setObjectName(QStringLiteral("ServerLabel"));
    _server_label->setAlignment(Qt::AlignCenter);
    _server_label->setTextFormat(Qt::PlainText);
    _server_label->setStyleSheet(QStringLiteral("color: #cfe6ff; font-size: 16px;"));
    layout->addWidget(_server_label);

    layout->addStretch(3);
}

void PlaceholderScreen::_ready()
{
    if (NetworkManager* network = NetworkManager::get()) {
        _server_label->setText(network->http_base_url());
    }
}

void PlaceholderScreen::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0.0, QColor(0x0b, 0x2a, 0x4a));
    sky.setColorAt(1.0, QColor(0x3d, 0x8b, 0xd6));
    painter.fillRect(rect(), sky);
}
