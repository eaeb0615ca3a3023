// Public media of the stand-in: the demo workspaces' logos.

#include "local_module_context.h"

namespace brivo::local {

namespace {

// A white house on a green square, 96 x 96.
const char *const kMaisonVerte =
    "89504e470d0a1a0a0000000d49484452000000600000006008020000006dfae06f000002d94944415478daed"
    "d0693797511405f0fd4950a8900a854aa890ff601e4248c8ac0f120d34d11c0d3447130dd417bb3dab57bde9"
    "3ca7fee73ef7b2ce5ebfd7679dbd91fc79411190f831a908486c4e2a02e29b138a80f8c6842220b631a10888"
    "7d1f5704d47e1b578460a03145c0a9af638aa003850d54f365541150b33eaa08a85e1f510454af8d2802aad6"
    "461401559f871501273f0d2b4230d09022e0c4c72145f06b20f33b7e0d74fcc3794f983fe2cf57f0701daf36"
    "42e5fb41e7cc5fe2c36fa85c1d74cb9071fe1e2a56071d328cb8fd10152b03ae18761c3e89f2950127cc3fc6"
    "d59f287fd71f3df35f71f22a8ebded8f984921d17f8b2db48e938d50f6e65c648c50a2fc195b6e9d883742d9"
    "eb3edb8cb544f03c8ebeeab3ca588eedffb1a5d78960231c7979d6121361ecb5c03658c7ea4638fca2579c71"
    "141b5db06dd6b1b4114a9ff70a321e44b6114a977ba4186f22580a25cb3d228c6791ea8592a5eed4192f2352"
    "0dc54bdd29321e27f576287ed69d0ae37d522c88434fcf8873b5858d2e3a50d840079f74897335908d2e3a50"
    "d840458fbbc4b91ac84617142d768a733690852e285cec14e76a201b5d50b8d021ced94016baa060a1439cab"
    "816c7441c1a30e71ce06b2d005071e9e16c729e3c34d0e1d286ca0fd0fdac571caf8709343070a1b68dffd76"
    "719c323edce408066a13c72be3fe2607f2efb589e394f1e12607f2efb68a6395f1e026870e1436d0de3bade2"
    "38657cb8c9110cd4228e57c6fd4d0ee4dd6e11c729e3c34d0ee4cd378b6395f1e0260772e79bc571caf87093"
    "03b973cde258653cb8c9819cb926719c323edce440cead2671ac321edce4c09e9b8de238657cb8c9a103850d"
    "b4fb46a3384e191f6e720403352802765d6f508460a07a4540f6b57a4540f66cbd22206bb64e11903553a708"
    "c89c492a0232af2615013baf2415211828a108d87139a108c140714540c6a5b82220633aae08489f8e2902d2"
    "a7628a80b4a95a4540dac55a45d08142fc0219a6"
    "a7d953254b910000000049454e44ae426082";

// "/media/logos/maison-verte.png" is a PNG; any other media answers 404 in plain text.
HttpResponse media(const Call &call)
{
    HttpResponse r;
    if (call.method() != "GET"
        || call.param(QStringLiteral("chemin")) != QLatin1String("logos/maison-verte.png")) {
        r.status = 404;
        r.body = "absent";
        r.addHeader("Content-Type", "text/plain");
        return r;
    }
    r.body = QByteArray::fromHex(kMaisonVerte);
    r.addHeader("Content-Type", "image/png");
    r.addHeader("Cache-Control", "max-age=3600");
    return r;
}

}  // namespace

BRIVO_STAND_IN_MODULE(images)
{
    context.routes.add("*", QStringLiteral("/media/{chemin:path}"), Access::Public, media);
}

}  // namespace brivo::local
