#!/usr/bin/env python3
# A stand-in for the local language-model server: "serve" listens on OLLAMA_HOST and answers
# /api/version. FAUX_MOTEUR_MODE: "normal", "sourd" (answers 404), "tetu" (ignores SIGTERM),
# "meurt" (exits at once). FAUX_MOTEUR_TRACE: a file that receives the arguments and the
# environment it was started with.
import http.server, json, os, signal, sys

mode = os.environ.get("FAUX_MOTEUR_MODE", "normal")
trace = os.environ.get("FAUX_MOTEUR_TRACE")
if trace:
    with open(trace, "a") as f:
        f.write(json.dumps({"args": sys.argv[1:], "host": os.environ.get("OLLAMA_HOST"),
                            "models": os.environ.get("OLLAMA_MODELS"), "pid": os.getpid(),
                            "parallel": os.environ.get("OLLAMA_NUM_PARALLEL")}) + "\n")
if mode == "meurt":
    sys.exit(3)
if mode == "tetu":
    signal.signal(signal.SIGTERM, signal.SIG_IGN)
host, port = os.environ["OLLAMA_HOST"].rsplit(":", 1)


class Reponse(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if mode != "sourd" and self.path == "/api/version":
            corps = json.dumps({"version": "0.0.0-essai"}).encode()
            self.send_response(200)
        else:
            corps = b"{}"
            self.send_response(404)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(corps)))
        self.end_headers()
        self.wfile.write(corps)

    def log_message(self, *args):
        pass


http.server.HTTPServer((host, int(port)), Reponse).serve_forever()
