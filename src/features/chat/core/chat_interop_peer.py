# Interop peer of the chat engine's tests with PyNaCl: reads a list of operations as JSON on
# stdin and prints their results.
import base64
import json
import sys

import nacl.public
import nacl.secret
import nacl.utils

b = base64.b64decode
s64 = lambda x: base64.b64encode(bytes(x)).decode()


def run(op):
    kind = op["op"]
    if kind == "open":
        try:
            return nacl.secret.SecretBox(b(op["key"])).decrypt(b(op["ct"]), b(op["nonce"])).decode()
        except Exception:
            return None
    if kind == "seal":
        nonce = nacl.utils.random(24)
        box = nacl.secret.SecretBox(b(op["key"])).encrypt(op["text"].encode(), nonce)
        return {"ct": s64(box.ciphertext), "nonce": s64(nonce)}
    if kind == "openEnvelope":
        box = nacl.public.Box(nacl.public.PrivateKey(b(op["priv"])), nacl.public.PublicKey(b(op["pub"])))
        try:
            return s64(box.decrypt(b(op["encrypted_group_key"]), b(op["nonce"])))
        except Exception:
            return None
    if kind == "envelope":
        box = nacl.public.Box(nacl.public.PrivateKey(b(op["priv"])), nacl.public.PublicKey(b(op["pub"])))
        nonce = nacl.utils.random(24)
        sealed = box.encrypt(b(op["key"]), nonce)
        return {"user_id": op["user_id"], "encrypted_group_key": s64(sealed.ciphertext), "nonce": s64(nonce)}
    raise ValueError(kind)


print(json.dumps([run(op) for op in json.load(sys.stdin)]))
