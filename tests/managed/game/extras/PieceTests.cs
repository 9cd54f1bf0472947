using OrrexEngine;
using OrrexTesting;
using GamePlayTests;

namespace GameExtrasTests
{
    // The tilt box fitted to the screen kind of the run's device.
    public class PieceTests
    {
        class Kind
        {
            public float scale;
            public Vector3 piece1, piece3, piece11, piece16;
        }

        // Pieces that move with the kind, and piece 5 that does not.
        static readonly Kind[] Kinds =
        {
            new Kind { scale = 6f, piece1 = new Vector3(0.4384312f, 11.23769f, -0.1242237f),
                       piece3 = new Vector3(3.144901f, 6.549999f, -0.1242237f),
                       piece11 = new Vector3(-1.629535f, 6.550655f, -0.234726f),
                       piece16 = new Vector3(2.475914f, 6.238522f, -0.234726f) },
            new Kind { scale = 12f, piece1 = new Vector3(0.4384312f, 11.56f, -0.1242237f),
                       piece3 = new Vector3(3.53f, 6.549999f, -0.1242237f),
                       piece11 = new Vector3(-1.996343f, 6.550655f, -0.234726f),
                       piece16 = new Vector3(2.934424f, 6.238522f, -0.234726f) },
            new Kind { scale = 13.6f, piece1 = new Vector3(0.4384312f, 11.69137f, -0.1242237f),
                       piece3 = new Vector3(4.50593f, 6.549999f, -0.1242237f),
                       piece11 = new Vector3(-2.951087f, 6.550655f, -0.234726f),
                       piece16 = new Vector3(3.907375f, 6.238522f, -0.234726f) },
        };

        [Test]
        public static void ThePiecesAndTheVisualFitTheScreenKind()
        {
            NativeFixtures.PlayFrames(3);
            TiltBody body = Play.Find<TiltBody>("Body");
            int kind = body.deviceProfile.screenKind;
            Kind expected = Kinds[kind];
            Play.Near(Vector3.one * expected.scale, body.visual.transform.localScale, 1e-5f, "kind " + kind + "'s visual");
            Play.Near(expected.piece1, body.piece1.transform.localPosition, 1e-6f, "kind " + kind + ", piece 1");
            Play.Near(expected.piece3, body.piece3.transform.localPosition, 1e-6f, "kind " + kind + ", piece 3");
            Play.Near(expected.piece11, body.piece11.transform.localPosition, 1e-6f, "kind " + kind + ", piece 11");
            Play.Near(expected.piece16, body.piece16.transform.localPosition, 1e-6f, "kind " + kind + ", piece 16");
            Play.Near(new Vector3(0.4384312f, 6.550655f, -1.962202f), body.piece5.transform.localPosition, 1e-6f,
                      "piece 5, the same on every kind");
        }
    }
}
