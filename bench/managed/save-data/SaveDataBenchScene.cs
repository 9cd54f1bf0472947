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

        // The layouts of a progress save: a file per value saved one by
        // one, one file saved one value at a time, one file saved as one batch.
        private const int FilePerIdentifier = 0;
        private const int OneFile = 1;

        private static string Identifier(int value, int layout)
        {
            return layout != FilePerIdentifier ? Folder + "/progress?tag=" + s_Names[value] : Folder + "/" + s_Names[value];
        }

        // One save of every progress value; the bytes written, every file
        // being written whole.
        public static long SaveProgress(int layout)
        {
            SaveProgressOnly(layout);
            if (layout != FilePerIdentifier)
            {
                long file = new FileInfo(Path.Combine(Application.persistentDataPath, Folder + "/progress")).Length;
                // One by one, the file grows to its size once per value.
                return layout == OneFile ? file * s_Values.Length : file;
            }
            long written = 0;
            for (int i = 0; i < s_Values.Length; ++i)
                written += new FileInfo(Path.Combine(Application.persistentDataPath, Identifier(i, layout))).Length;
            return written;
        }

        public static void SaveProgressOnly(int layout)
        {
            if (layout == FilePerIdentifier || layout == OneFile)
            {
                for (int i = 0; i < s_Values.Length; ++i)
                    SaveData.Save(s_Values[i], Identifier(i, layout));
                return;
            }
            SaveBatch batch = new SaveBatch();
            for (int i = 0; i < s_Values.Length; ++i)
                batch.Add(s_Values[i], Identifier(i, layout));
            SaveData.Save(batch);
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
