/*
 * Gives each scene a root node, parented to the scene so that both are destroyed together.
 */
#include "engine/render3d/Scene3D.h"

Scene3D::Scene3D(QObject* parent) : QObject(parent), _root(new Node3D)
{
    _root->setParent(this);
    _root->set_name(QStringLiteral("Root"));
}
