using System.Collections.Generic;
using System.IO;
using OrrexEngine;
using OrrexSaveData;

// The work of the save-data benchmark, in the player's documents folder.
namespace OrrexSaveDataBench
{
    public static class SaveDataBenchScene
    {
        private const string Folder = "SaveDataBench";

        // The progress store's values, in the order of its save, with their defaults.
        private static readonly string[] s_Names =
        {
            "firstRun", "counter1", "counter2", "soundOn", "itemCount", "languageCode", "nextItemId", "itemIds",
            "option1", "option2", "flagArray", "option3", "counter3", "option4", "option5", "counter4", "counter5",
            "option6", "option7",
        };

        private static readonly object[] s_Values =
        {
            true, 1, 10, true, 3, "English", 3, new List<int> { 0, 1, 2 }, true, false, new[] { true, true, true }, true,
            0, true, false, 3, 3, false, false,
        };

        private static Texture2D s_Texture;

        private static string Identifier(int value, bool oneFile)
        {
            return oneFile ? Folder + "/progress?tag=" + s_Names[value] : Folder + "/" + s_Names[value];
        }

        // One save of every progress value; the bytes written, every file
        // being written whole.
        public static long SaveProgress(bool oneFile)
        {
            long written = 0;
            for (int i = 0; i < s_Values.Length; ++i)
            {
                SaveData.Save(s_Values[i], Identifier(i, oneFile));
                written += new FileInfo(Path.Combine(Application.persistentDataPath, Identifier(i, oneFile).Split('?')[0])).Length;
            }
            return written;
        }

        public static void SaveProgressOnly(bool oneFile)
        {
            for (int i = 0; i < s_Values.Length; ++i)
                SaveData.Save(s_Values[i], Identifier(i, oneFile));
        }

        // A photo-like texture: smooth gradients with a little noise.
        public static void MakeTexture(int width, int height)
        {
            if (s_Texture != null)
                Object.DestroyImmediate(s_Texture);
            s_Texture = new Texture2D(width, height);
            Color32[] pixels = new Color32[width * height];
            System.Random noise = new System.Random(width * 31 + height);
            for (int y = 0; y < height; ++y)
            {
                for (int x = 0; x < width; ++x)
                {
                    int n = noise.Next(16);
                    pixels[y * width + x] = new Color32((byte)(x * 255 / width + n), (byte)(y * 255 / height + n),
                                                        (byte)((x + y) * 127 / (width + height) + n), 255);
                }
            }
            s_Texture.SetPixels32(pixels);
            s_Texture.Apply();
        }

        // The texture's record; its file's size.
        public static long SaveTexture()
        {
            SaveData.Save(s_Texture, Folder + "/photo?tag=picture");
            return new FileInfo(Path.Combine(Application.persistentDataPath, Folder + "/photo")).Length;
        }

        public static long EncodeTexture()
        {
            return s_Texture.EncodeToPNG().Length;
        }
    }
}
